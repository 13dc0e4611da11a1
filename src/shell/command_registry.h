#pragma once
// The command surface between pages and host. Each command declares its arguments;
// the registry checks them before the command's own code runs, runs the command on the
// main thread or in the background, and answers exactly once with a value or a message.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/executor.h"

namespace vk {

enum class ArgType {
    String,
    Number,      // any finite number
    Integer,     // a whole number a page can hold exactly (at most 2^53 - 1 either way)
    Coordinate,  // a position on the desktop, within +-kMaxDesktopExtent
    Length,      // a width or height, from 0 to kMaxDesktopExtent
    Boolean,
    Object,
    StringArray,
    Any,
};

// Far beyond any desktop, yet small enough that every conversion to a window system's
// integer is exact.
inline constexpr double kMaxDesktopExtent = 100000;
inline constexpr double kMaxExactInteger = 9007199254740991.0;  // 2^53 - 1

// Whether `value` is a finite number of the range `type` allows (Number, Integer,
// Coordinate and Length only).
bool numberFits(ArgType type, const Json& value);

struct ArgSpec {
    std::string name;
    ArgType type;
    bool optional = false;  // may be missing or null
};

struct CommandRequest {
    std::string window;  // label of the calling window
    Json args = Json::object();
    std::optional<Bytes> rawBody;  // set only when the page sent raw bytes
    std::string contentType;       // of the raw body
};

struct CommandOutput {
    Json value;                  // JSON result; null means "nothing"
    std::optional<Bytes> bytes;  // raw result instead of JSON
    std::string contentType;     // of the raw result

    static CommandOutput json(Json value) { return CommandOutput{std::move(value), {}, {}}; }
    static CommandOutput nothing() { return json(nullptr); }
    static CommandOutput raw(Bytes bytes, std::string type) {
        return CommandOutput{nullptr, std::move(bytes), std::move(type)};
    }
};

using CommandResult = Result<CommandOutput>;

// Nothing on success, the failure otherwise: the answer of commands that only act.
inline CommandResult nothingOr(const Result<void>& done) {
    if (!done) {
        return Error{done.error()};
    }
    return CommandOutput::nothing();
}
using ReplyFn = std::function<void(CommandResult)>;
using CommandHandler = std::function<CommandResult(const CommandRequest&)>;
// A handler that answers later, from any thread, by calling the reply exactly once.
using DeferredHandler = std::function<void(const CommandRequest&, ReplyFn)>;

enum class Runs {
    OnMainThread,  // `handler` runs on the main thread
    InBackground,  // `handler` runs on a background worker of the command's lane
    Deferred,      // `deferred` starts on the main thread and replies when its work is done
};

struct CommandSpec {
    std::string name;
    std::vector<ArgSpec> args;
    Runs runs = Runs::OnMainThread;
    CommandHandler handler;
    DeferredHandler deferred = {};
    Lane lane = Lane::Shared;  // which workers run an InBackground handler
};

// Checks `args` against `specs`; returns the rejection message, if any.
std::optional<std::string> checkArguments(const std::string& command,
                                          const std::vector<ArgSpec>& specs, const Json& args);

class CommandRegistry {
  public:
    explicit CommandRegistry(Executor& executor) : executor_(executor) {}

    // A name already taken is refused: the first command keeps it, and the clash is
    // remembered for `problems` (start-up fails on it) instead of silently replacing it.
    void add(CommandSpec def);
    bool has(const std::string& name) const { return commands_.contains(name); }
    // What went wrong while commands were added; empty when every name was free.
    const std::vector<std::string>& problems() const { return problems_; }

    // The contract pages see: every command by name with its arguments, as
    // {"commands": [{"name", "args": [{"name", "type", "optional"}]}]} sorted by name.
    Json describe() const;

    // Call on the main thread. `reply` runs on the main thread, exactly once, and is
    // destroyed there too: a reply may hold toolkit objects that only that thread may
    // release.
    void dispatch(const std::string& name, CommandRequest request, ReplyFn reply) const;

  private:
    Executor& executor_;
    std::map<std::string, CommandSpec, std::less<>> commands_;
    std::vector<std::string> problems_;
};

// The argument type's word in the described contract ("string", "string_array", ...).
const char* argTypeWord(ArgType type);

}  // namespace vk
