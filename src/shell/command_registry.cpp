#include "shell/command_registry.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

#include "lib/log.h"

namespace vk {
namespace {

bool matches(ArgType type, const Json& value) {
    switch (type) {
        case ArgType::String:
            return value.is_string();
        case ArgType::Number:
            return value.is_number() && std::isfinite(value.get<double>());
        case ArgType::Integer:
            if (value.is_number_integer()) {
                return true;
            }
            if (value.is_number_float()) {
                const double d = value.get<double>();
                return std::isfinite(d) && d == std::trunc(d);
            }
            return false;
        case ArgType::Boolean:
            return value.is_boolean();
        case ArgType::Object:
            return value.is_object();
        case ArgType::StringArray:
            if (!value.is_array()) {
                return false;
            }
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

const char* typeName(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "a string";
        case ArgType::Number:
            return "a number";
        case ArgType::Integer:
            return "an integer";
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

CommandResult runGuarded(const CommandSpec& def, const CommandRequest& request) {
    try {
        return def.handler(request);
    } catch (const std::exception& e) {
        return fail(def.name + " failed: " + e.what());
    }
}

}  // namespace

std::optional<std::string> checkArguments(const std::string& command,
                                          const std::vector<ArgSpec>& specs, const Json& args) {
    if (!args.is_object()) {
        return "command " + command + ": the arguments must be an object";
    }
    for (const auto& def : specs) {
        const auto it = args.find(def.name);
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
    auto name = def.name;
    commands_.insert_or_assign(std::move(name), std::move(def));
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
    if (def.runs == Runs::Deferred) {
        // The reply may come from any thread; it always reaches the page from the main one.
        auto onMain = [this, finish = std::move(finish)](CommandResult result) {
            auto shared = std::make_shared<CommandResult>(std::move(result));
            executor_.postToMain([shared, finish] { finish(std::move(*shared)); });
        };
        try {
            def.deferred(request, onMain);
        } catch (const std::exception& e) {
            onMain(fail(def.name + " failed: " + e.what()));
        }
        return;
    }
    // The def is owned by the registry, which outlives every command it runs.
    executor_.runInBackground(
        [this, &def, request = std::move(request), finish = std::move(finish)]() mutable {
            auto result = std::make_shared<CommandResult>(runGuarded(def, request));
            executor_.postToMain(
                [result, finish = std::move(finish)]() mutable { finish(std::move(*result)); });
        });
}

}  // namespace vk
