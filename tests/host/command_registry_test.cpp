/*
 * Pins down the two gates a page's call goes through: checkArguments compares the JSON with the
 * declared specs, and CommandRegistry::dispatch finds the command, refuses bad calls and brings
 * the answer back. The argument tests call the check directly with tables of cases; the registry
 * tests register small lambdas and collect the replies. The test's own thread plays the main
 * thread: answers given on other threads reach it only while it runs drainUntil, so a test of such
 * a command has to drain before it looks at the result.
 */
#include "shell/command_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "test_executor.h"

namespace vk {
namespace {

using testing::TestExecutor;

struct ArgCase {
    const char* label;
    Json args;
    // Empty when the arguments are accepted, otherwise the whole message, compared word for word.
    std::optional<std::string> rejection;
};

TEST(CommandArguments, AreCheckedBeforeTheCommandRuns) {
    const std::vector<ArgSpec> specs = {{"mode", ArgType::String},
                                        {"x", ArgType::Number},
                                        {"captureId", ArgType::Integer},
                                        {"args", ArgType::StringArray}};
    const Json good = {{"mode", "single"}, {"x", 1.5}, {"captureId", 7}, {"args", {"-n", "8"}}};
    // Works on a copy, so a case differs from the accepted arguments in one key and its outcome
    // can be put down to that key.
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
    // Integers go by value and not by how they are stored: 7.0 passes and 7.5 does not. A null is
    // reported as missing, not as a wrong type, and an undeclared key is let through, so a page
    // may send more than the command declares.
    const std::vector<ArgCase> cases = {
        {"all present", good, std::nullopt},
        {"integral float is an integer", with("captureId", 7.0), std::nullopt},
        {"extra keys are ignored", with("extra", true), std::nullopt},
        {"missing", without("mode"), "command cmd: missing argument \"mode\""},
        {"null counts as missing", with("mode", nullptr), "command cmd: missing argument \"mode\""},
        {"string expected", with("mode", 3), "command cmd: argument \"mode\" must be a string"},
        {"number expected", with("x", "1"), "command cmd: argument \"x\" must be a number"},
        {"fraction is no integer", with("captureId", 7.5),
         "command cmd: argument \"captureId\" must be an integer from -9007199254740991 to "
         "9007199254740991"},
        {"array of strings expected", with("args", Json::array({"-n", 8})),
         "command cmd: argument \"args\" must be an array of strings"},
        {"arguments not an object", Json::array(), "command cmd: the arguments must be an object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkArguments("cmd", specs, c.args), c.rejection) << c.label;
    }
}

// Numbers that reach a window system or an id column as integers must fit them exactly:
// converting 1e300 to an int is undefined, and a page must not be able to ask for it.
TEST(CommandArguments, RefuseNumbersOutsideTheirRange) {
    // Coordinate takes -100000 to 100000, Length 0 to 100000, and Integer plus or minus 2^53 - 1,
    // the range in which a double holds each whole number exactly.
    const std::vector<ArgSpec> specs = {
        {"id", ArgType::Integer}, {"x", ArgType::Coordinate}, {"width", ArgType::Length}};
    const Json good = {{"id", 1}, {"x", 0}, {"width", 10}};
    auto with = [&](const char* key, Json value) {
        Json copy = good;
        copy[key] = std::move(value);
        return copy;
    };
    const std::string badId =
        "command cmd: argument \"id\" must be an integer from -9007199254740991 to "
        "9007199254740991";
    const std::string badX = "command cmd: argument \"x\" must be a number from -100000 to 100000";
    const std::string badWidth =
        "command cmd: argument \"width\" must be a number from 0 to 100000";
    // Some of these would look acceptable to a check made after conversion: 2^64 - 1 wraps to -1
    // in a signed 64-bit integer, and -100000.5 truncates to -100000, which is in range. 1e300 has
    // no fraction, so being whole is not enough either.
    const std::vector<ArgCase> cases = {
        {"largest exact integer", with("id", 9007199254740991LL), std::nullopt},
        {"smallest exact integer", with("id", -9007199254740991LL), std::nullopt},
        {"integer past 2^53", with("id", 9007199254740993LL), badId},
        {"unsigned beyond int64", with("id", 18446744073709551615ULL), badId},
        {"huge integral float", with("id", 1e300), badId},
        {"negative desktop edge", with("x", -100000), std::nullopt},
        {"fractional position", with("x", 12.5), std::nullopt},
        {"position far off any desktop", with("x", 1e12), badX},
        {"position below the range", with("x", -100000.5), badX},
        {"zero width", with("width", 0), std::nullopt},
        {"negative width", with("width", -1), badWidth},
        {"width past the range", with("width", 4e9), badWidth},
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

    // Nothing was drained, so the three refusals were answered before dispatch returned, in the
    // order of the calls.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"command start_capture: argument \"mode\" must be a string",
                                        "command start_capture: missing argument \"mode\"",
                                        "unknown command \"no_such_command\""}));
}

TEST(CommandRegistry, RefusesASecondCommandUnderATakenName) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    auto answering = [](const char* word) {
        return [word](const CommandRequest&) { return CommandResult(CommandOutput::json(word)); };
    };
    registry.add({"app_info", {}, Runs::OnMainThread, answering("first")});
    // Declares an argument the first one lacks. Had it taken over, the call below with an empty
    // object would be refused for a missing "extra", and describe would list that argument.
    registry.add(
        {"app_info", {{"extra", ArgType::String}}, Runs::OnMainThread, answering("second")});

    std::optional<CommandResult> answer;
    registry.dispatch("app_info", {"main", Json::object(), {}, {}},
                      [&answer](CommandResult r) { answer = std::move(r); });
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(answer->value().value, Json("first"));
    EXPECT_EQ(registry.problems(),
              std::vector<std::string>{"the command \"app_info\" is registered twice"});
    EXPECT_EQ(registry.describe()["commands"][0]["args"], Json::array());
}

TEST(CommandRegistry, RunsBackgroundCommandsOffTheCallingThreadAndRepliesOnMain) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    const auto caller = std::this_thread::get_id();
    // Written on the background thread and read here only after the answer has been drained.
    std::thread::id ranOn;
    registry.add({"slow", {}, Runs::InBackground, [&ranOn](const CommandRequest&) {
                      ranOn = std::this_thread::get_id();
                      return CommandResult(CommandOutput::json(42));
                  }});
    // The exception has to end up as an answer: its what() becomes the failure text behind the
    // command's name, giving "throws failed: disk on fire".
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
    // Holds even if the work is already done, because the answer waits for the drain below.
    EXPECT_FALSE(slow.has_value()) << "a background command must not answer synchronously";
    executor.drainUntil([&] { return slow.has_value() && throws.has_value(); });

    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(repliedOn, caller);
    ASSERT_TRUE(slow->ok());
    EXPECT_EQ(slow->value().value, Json(42));
    ASSERT_FALSE(throws->ok());
    EXPECT_EQ(throws->error(), "throws failed: disk on fire");
}

// Records the thread that lets it go: a page's pending answer may only be released on the
// main thread.
struct ReleaseProbe {
    // Shared with the test because it is filled in by the destructor and read after the probe is
    // gone; empty means the probe still lives.
    std::shared_ptr<std::optional<std::thread::id>> releasedOn;
    ~ReleaseProbe() { *releasedOn = std::this_thread::get_id(); }
};

TEST(CommandRegistry, LetsRepliesGoOnTheMainThreadWhicheverThreadAnswered) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    std::atomic<bool> answered = false;
    std::thread worker;
    registry.add({.name = "deferred",
                  .args = {},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&](const CommandRequest&, ReplyFn reply) {
                      // The worker keeps its copy of the reply until the page has its answer.
                      worker = std::thread([reply, &answered] {
                          reply(CommandOutput::json(1));
                          // Keeps the worker's copy alive past the delivery. Were it dropped
                          // earlier, the main thread would be the last holder anyway, and the test
                          // could pass even if a worker were able to release the page's callback.
                          while (!answered) {
                              std::this_thread::yield();
                          }
                      });
                  }});

    const auto releasedOn = std::make_shared<std::optional<std::thread::id>>();
    auto probe = std::make_shared<ReleaseProbe>();
    probe->releasedOn = releasedOn;
    std::optional<CommandResult> result;
    // Moving the probe in leaves this callback as its owner, so the probe dies when the last hold
    // on the callback does.
    registry.dispatch("deferred", {},
                      [&result, &answered, probe = std::move(probe)](CommandResult r) {
                          result.emplace(std::move(r));
                          answered = true;
                      });
    executor.drainUntil([&] { return result.has_value(); });
    // After the join the worker is done with its copy of the reply too, and nothing more is
    // drained, so the release must have happened by now.
    worker.join();

    ASSERT_TRUE(result->ok());
    ASSERT_TRUE(releasedOn->has_value()) << "the reply was never let go";
    EXPECT_EQ(**releasedOn, std::this_thread::get_id());
}

TEST(CommandRegistry, AnswersACommandThatDroppedItsReplyWithAFailure) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    registry.add({.name = "forgetful",
                  .args = {},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [](const CommandRequest&, ReplyFn reply) {
                      // Takes the reply to another thread, which ends without calling it, so the
                      // answer can only come from the reply being destroyed unused.
                      std::thread([reply = std::move(reply)] {}).join();
                  }});
    // A list and not an optional, so that a second answer would show as a count of two.
    std::vector<CommandResult> replies;
    registry.dispatch("forgetful", {}, [&](CommandResult r) { replies.push_back(std::move(r)); });
    executor.drainUntil([&] { return !replies.empty(); });

    ASSERT_EQ(replies.size(), 1u);
    ASSERT_FALSE(replies[0].ok());
    EXPECT_EQ(replies[0].error(), "forgetful failed: it ended without an answer");
}

}  // namespace
}  // namespace vk
