/*
 * Checks a command's arguments against its declaration, runs its handler where the declaration
 * says, and brings the answer back to the main thread. `dispatch` is the path through it: lookup,
 * `checkArguments`, then one of three ways to run, which share one wrapper that logs the time
 * taken and replies. Work that may finish elsewhere keeps the reply in a shared `PendingReply`,
 * and its result is posted to the main thread to reach it.
 */
#include "shell/command_registry.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include "base/log.h"

namespace vk {
namespace {

bool matches(ArgType type, const Json& value) {
    switch (type) {
        case ArgType::String:
            return value.is_string();
        case ArgType::Number:
        case ArgType::Integer:
        case ArgType::Coordinate:
        case ArgType::Length:
            return numberFits(type, value);
        case ArgType::Boolean:
            return value.is_boolean();
        case ArgType::Object:
            return value.is_object();
        case ArgType::StringArray:
            if (!value.is_array()) {
                return false;
            }
            // An empty array passes; a single item of another kind, as in ["a", 1], refuses the
            // whole array.
            for (const auto& item : value) {
                if (!item.is_string()) {
                    return false;
                }
            }
            return true;
        case ArgType::Any:
            return true;
    }
    return false;
}

// Completes the "must be ..." of a rejection. The ranges are written out as text, so a change to
// the limits used by `numberFits` has to be repeated here.
const char* typeName(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "a string";
        case ArgType::Number:
            return "a number";
        case ArgType::Integer:
            return "an integer from -9007199254740991 to 9007199254740991";
        case ArgType::Coordinate:
            return "a number from -100000 to 100000";
        case ArgType::Length:
            return "a number from 0 to 100000";
        case ArgType::Boolean:
            return "true or false";
        case ArgType::Object:
            return "an object";
        case ArgType::StringArray:
            return "an array of strings";
        case ArgType::Any:
            return "a value";
    }
    return "a value";
}

// A command's reply until it is sent. Commands finish on any thread, but the reply may hold
// toolkit objects (a page's pending answer) that only the main thread may use or release,
// so the reply is called there and let go there. A reply that was never sent is answered
// with a failure on the main thread when the last holder lets go.
class PendingReply {
  public:
    PendingReply(Executor& executor, std::string name, ReplyFn reply)
        : executor_(executor), name_(std::move(name)), reply_(std::move(reply)) {}
    // The destructor answers for an unsent reply, so a copy could answer a second time; holders
    // share one object through a shared_ptr instead.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // `send` leaves `reply_` empty, so this posts a failure only when nothing was sent. Name and
    // reply move into the task because this object is gone by the time the task runs.
    ~PendingReply() {
        if (!reply_) {
            return;
        }
        executor_.postToMain([reply = std::move(reply_), name = std::move(name_)] {
            reply(fail(name + " failed: it ended without an answer"));
        });
    }

    // Main thread only. Later calls are ignored: a command answers once.
    void send(CommandResult result) {
        ReplyFn reply = std::move(reply_);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly. Doing
        // this before the call means that a `send` made from within the reply, and later the
        // destructor, find nothing to answer.
        reply_ = nullptr;
        if (reply) {
            reply(std::move(result));
        }
    }

  private:
    Executor& executor_;
    std::string name_;
    ReplyFn reply_;
};

// A std::exception from the handler becomes an ordinary failed result, so it takes the same way to
// the page as a failure the handler returns.
CommandResult runGuarded(const CommandSpec& def, const CommandRequest& request) {
    try {
        return def.handler(request);
    } catch (const std::exception& e) {
        return fail(def.name + " failed: " + e.what());
    }
}

}  // namespace

bool numberFits(ArgType type, const Json& value) {
    if (!value.is_number()) {
        return false;
    }
    // Unsigned integers are compared without a detour through double: 9007199254740991 passes,
    // 9007199254740992 does not. Negative and floating-point values go on to the checks below.
    if (type == ArgType::Integer && value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxExactInteger);
    }
    const double d = value.get<double>();
    if (!std::isfinite(d)) {
        return false;
    }
    switch (type) {
        case ArgType::Integer:
            // Judges the value, not its spelling: 3.0 counts as an integer, 3.5 does not.
            return d == std::trunc(d) && std::abs(d) <= kMaxExactInteger;
        case ArgType::Coordinate:
            return std::abs(d) <= kMaxDesktopExtent;
        case ArgType::Length:
            return d >= 0 && d <= kMaxDesktopExtent;
        default:
            return true;
    }
}

// Reports the first problem in the order of declaration. Only declared names are looked up, so
// additional arguments pass unremarked and reach the handler.
std::optional<std::string> checkArguments(const std::string& command,
                                          const std::vector<ArgSpec>& specs, const Json& args) {
    if (!args.is_object()) {
        return "command " + command + ": the arguments must be an object";
    }
    for (const auto& def : specs) {
        const auto it = args.find(def.name);
        // Null counts as absent, except for Any, where it is a value of its own. Given {"x":
        // null}, an optional String is skipped, a required String is reported missing, and an Any
        // is accepted.
        const bool absent = it == args.end() || (it->is_null() && def.type != ArgType::Any);
        if (absent && def.optional) {
            continue;
        }
        if (absent) {
            return "command " + command + ": missing argument \"" + def.name + "\"";
        }
        if (!matches(def.type, *it)) {
            return "command " + command + ": argument \"" + def.name + "\" must be " +
                   typeName(def.type);
        }
    }
    return std::nullopt;
}

void CommandRegistry::add(CommandSpec def) {
    // A copy serves as the map key, so the stored spec keeps its own name for the failure messages
    // built from `def.name`.
    auto name = def.name;
    if (commands_.contains(name)) {
        problems_.push_back("the command \"" + name + "\" is registered twice");
        return;
    }
    commands_.emplace(std::move(name), std::move(def));
}

const char* argTypeWord(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "string";
        case ArgType::Number:
            return "number";
        case ArgType::Integer:
            return "integer";
        case ArgType::Coordinate:
            return "coordinate";
        case ArgType::Length:
            return "length";
        case ArgType::Boolean:
            return "boolean";
        case ArgType::Object:
            return "object";
        case ArgType::StringArray:
            return "string_array";
        case ArgType::Any:
            return "any";
    }
    return "any";
}

Json CommandRegistry::describe() const {
    Json commands = Json::array();
    for (const auto& [name, command] : commands_) {
        Json args = Json::array();
        for (const ArgSpec& arg : command.args) {
            args.push_back(Json{
                {"name", arg.name}, {"type", argTypeWord(arg.type)}, {"optional", arg.optional}});
        }
        commands.push_back(Json{{"name", name}, {"args", std::move(args)}});
    }
    return Json{{"commands", std::move(commands)}};
}

void CommandRegistry::dispatch(const std::string& name, CommandRequest request,
                               ReplyFn reply) const {
    const auto it = commands_.find(name);
    if (it == commands_.end()) {
        reply(fail("unknown command \"" + name + "\""));
        return;
    }
    const CommandSpec& def = it->second;
    if (auto rejection = checkArguments(name, def.args, request.args)) {
        log::debug("command " + name + " rejected: bad arguments");
        reply(fail(*rejection));
        return;
    }

    // Starts after the checks, so rejected commands are not timed. For background and deferred
    // work the span includes waiting for a worker and for the main thread, since `finish` runs
    // only when the reply is sent.
    const auto started = std::chrono::steady_clock::now();
    auto finish = [name, started, reply = std::move(reply)](CommandResult result) {
        if (log::debugEnabled()) {
            const auto ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - started)
                                .count();
            log::debug("command " + name + " " + (result.ok() ? "ok" : "failed") + " in " +
                       std::to_string(ms) + " ms");
        }
        reply(std::move(result));
    };

    if (def.runs == Runs::OnMainThread) {
        finish(runGuarded(def, request));
        return;
    }
    // From here on `sendOnMain` and its copies keep the reply alive. If a handler drops them all
    // without answering, the destructor of `PendingReply` supplies the failure.
    auto pending = std::make_shared<PendingReply>(executor_, name, std::move(finish));
    auto sendOnMain = [this, pending](CommandResult result) {
        // Captures of a non-mutable lambda are const; holding the result through a pointer lets
        // the task move it out instead of copying it.
        auto shared = std::make_shared<CommandResult>(std::move(result));
        executor_.postToMain([pending, shared] { pending->send(std::move(*shared)); });
    };
    if (def.runs == Runs::Deferred) {
        try {
            def.deferred(request, sendOnMain);
        } catch (const std::exception& e) {
            // Should the handler have replied before throwing, two results are posted; the first
            // to run is sent and `send` ignores the other.
            sendOnMain(fail(def.name + " failed: " + e.what()));
        }
        return;
    }
    // The def is owned by the registry, which outlives every command it runs.
    executor_.runInBackground(
        [&def, request = std::move(request), sendOnMain = std::move(sendOnMain)] {
            // Runs on the worker, which only posts the result; `finish` and the reply are called
            // later on the main thread.
            sendOnMain(runGuarded(def, request));
        },
        def.lane);
}

}  // namespace vk
