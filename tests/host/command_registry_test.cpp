#include "shell/command_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "test_executor.h"

namespace vk {
namespace {

using testing::TestExecutor;

struct ArgCase {
    const char* label;
    Json args;
    std::optional<std::string> rejection;
};

TEST(CommandArguments, AreCheckedBeforeTheCommandRuns) {
    const std::vector<ArgSpec> specs = {{"mode", ArgType::String},
                                        {"x", ArgType::Number},
                                        {"captureId", ArgType::Integer},
                                        {"args", ArgType::StringArray}};
    const Json good = {{"mode", "single"}, {"x", 1.5}, {"captureId", 7}, {"args", {"-n", "8"}}};
    auto with = [&](const char* key, Json value) {
        Json copy = good;
        copy[key] = std::move(value);
        return copy;
    };
    auto without = [&](const char* key) {
        Json copy = good;
        copy.erase(key);
        return copy;
    };
    const std::vector<ArgCase> cases = {
        {"all present", good, std::nullopt},
        {"integral float is an integer", with("captureId", 7.0), std::nullopt},
        {"extra keys are ignored", with("extra", true), std::nullopt},
        {"missing", without("mode"), "command cmd: missing argument \"mode\""},
        {"null counts as missing", with("mode", nullptr), "command cmd: missing argument \"mode\""},
        {"string expected", with("mode", 3), "command cmd: argument \"mode\" must be a string"},
        {"number expected", with("x", "1"), "command cmd: argument \"x\" must be a number"},
        {"fraction is no integer", with("captureId", 7.5),
         "command cmd: argument \"captureId\" must be an integer"},
        {"array of strings expected", with("args", Json::array({"-n", 8})),
         "command cmd: argument \"args\" must be an array of strings"},
        {"arguments not an object", Json::array(), "command cmd: the arguments must be an object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkArguments("cmd", specs, c.args), c.rejection) << c.label;
    }
}

TEST(CommandRegistry, RejectsBadCallsWithoutRunningTheCommand) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    int runs = 0;
    registry.add({"start_capture",
                  {{"mode", ArgType::String}},
                  Runs::OnMainThread,
                  [&runs](const CommandRequest&) {
                      ++runs;
                      return CommandResult(CommandOutput::nothing());
                  }});

    std::vector<std::string> errors;
    auto collect = [&errors](CommandResult r) { errors.push_back(r.ok() ? "ok" : r.error()); };
    registry.dispatch("start_capture", {"main", Json{{"mode", 1}}, {}, {}}, collect);
    registry.dispatch("start_capture", {"main", Json::object(), {}, {}}, collect);
    registry.dispatch("no_such_command", {"main", Json::object(), {}, {}}, collect);

    EXPECT_EQ(runs, 0);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"command start_capture: argument \"mode\" must be a string",
                                        "command start_capture: missing argument \"mode\"",
                                        "unknown command \"no_such_command\""}));
}

TEST(CommandRegistry, RunsBackgroundCommandsOffTheCallingThreadAndRepliesOnMain) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    registry.add({"slow", {}, Runs::InBackground, [&ranOn](const CommandRequest&) {
                      ranOn = std::this_thread::get_id();
                      return CommandResult(CommandOutput::json(42));
                  }});
    registry.add({"throws", {}, Runs::InBackground, [](const CommandRequest&) -> CommandResult {
                      throw std::runtime_error("disk on fire");
                  }});

    std::optional<CommandResult> slow;
    std::optional<CommandResult> throws;
    std::thread::id repliedOn;
    registry.dispatch("slow", {}, [&](CommandResult r) {
        repliedOn = std::this_thread::get_id();
        slow.emplace(std::move(r));
    });
    registry.dispatch("throws", {}, [&](CommandResult r) { throws.emplace(std::move(r)); });
    EXPECT_FALSE(slow.has_value()) << "a background command must not answer synchronously";
    executor.drainUntil([&] { return slow.has_value() && throws.has_value(); });

    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(repliedOn, caller);
    ASSERT_TRUE(slow->ok());
    EXPECT_EQ(slow->value().value, Json(42));
    ASSERT_FALSE(throws->ok());
    EXPECT_EQ(throws->error(), "throws failed: disk on fire");
}

}  // namespace
}  // namespace vk
