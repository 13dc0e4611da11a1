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

CommandResult runGuarded(const CommandSpec& spec, const CommandRequest& request) {
    try {
        return spec.handler(request);
    } catch (const std::exception& e) {
        return fail(spec.name + " failed: " + e.what());
    }
}

}  // namespace

std::optional<std::string> checkArguments(const std::string& command,
                                          const std::vector<ArgSpec>& specs, const Json& args) {
    if (!args.is_object()) {
        return "command " + command + ": the arguments must be an object";
    }
    for (const auto& spec : specs) {
        const auto it = args.find(spec.name);
        if (it == args.end() || (it->is_null() && spec.type != ArgType::Any)) {
            return "command " + command + ": missing argument \"" + spec.name + "\"";
        }
        if (!matches(spec.type, *it)) {
            return "command " + command + ": argument \"" + spec.name + "\" must be " +
                   typeName(spec.type);
        }
    }
    return std::nullopt;
}

void CommandRegistry::add(CommandSpec spec) {
    auto name = spec.name;
    commands_.insert_or_assign(std::move(name), std::move(spec));
}

void CommandRegistry::dispatch(const std::string& name, CommandRequest request,
                               ReplyFn reply) const {
    const auto it = commands_.find(name);
    if (it == commands_.end()) {
        reply(fail("unknown command \"" + name + "\""));
        return;
    }
    const CommandSpec& spec = it->second;
    if (auto rejection = checkArguments(name, spec.args, request.args)) {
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

    if (spec.runs == Runs::OnMainThread) {
        finish(runGuarded(spec, request));
        return;
    }
    // The spec is owned by the registry, which outlives every command it runs.
    executor_.runInBackground([this, &spec, request = std::move(request),
                               finish = std::move(finish)]() mutable {
        auto result = std::make_shared<CommandResult>(runGuarded(spec, request));
        executor_.postToMain([result, finish = std::move(finish)]() mutable {
            finish(std::move(*result));
        });
    });
}

}  // namespace vk
