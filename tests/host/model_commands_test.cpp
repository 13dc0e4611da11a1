// The model's commands as pages call them: registered arguments, the bundled manifest, the
// download source from VELLUMKITE_MODEL_URL and progress delivered as model-progress events.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "llm/model_commands.h"
#include "model_test_server.h"
#include "model_test_support.h"
#include "ocr_test_support.h"
#include "test_executor.h"

namespace vk {
namespace {

// Keeps events in the order they are delivered, so tests can check the sequence by index. An event
// addressed to a single label fails the test on the spot: model events carry none.
struct RecordingSink final : EventSink {
    void deliverEvent(const std::optional<std::string>& label, const std::string& name,
                      const Json& payload) override {
        EXPECT_FALSE(label.has_value());
        events.emplace_back(name, payload);
    }
    std::vector<std::pair<std::string, Json>> events;
};

// Member order matters. The folders are derived from folder_, the hub is built on the executor and
// the sink, and the registry on the executor, so each must be declared after what it uses;
// destruction then runs the other way round.
class ModelCommandsTest : public ::testing::Test {
  protected:
    ModelCommandsTest()
        : folders_{folder_.path() / "config", folder_.path() / "data", folder_.path() / "cache",
                   folder_.path() / "state"} {
        registerModelCommands(registry_, folders_, events_);
    }

    // Makes an asynchronous command look like a plain call: it dispatches, then drains the
    // executor until the reply is in. The callback writes to a local variable by reference, so
    // returning before the reply would leave it dangling.
    CommandResult call(const std::string& name, Json args = Json::object()) {
        std::optional<CommandResult> reply;
        registry_.dispatch(name, CommandRequest{"main", std::move(args), {}, {}},
                           [&](CommandResult r) { reply.emplace(std::move(r)); });
        executor_.drainUntil([&] { return reply.has_value(); });
        return std::move(*reply);
    }

    testing::TempFolder folder_;
    AppFolders folders_;
    testing::TestExecutor executor_;
    RecordingSink sink_;
    EventHub events_{executor_, sink_};
    CommandRegistry registry_{executor_};
};

TEST_F(ModelCommandsTest, StatusReportsTheBundledModel) {
    auto status = call("model_status");

    ASSERT_TRUE(status) << status.error();
    // The fixture's folders are new and hold no model.
    EXPECT_EQ(status.value().value["state"], "missing");
    EXPECT_EQ(status.value().value["id"], "qwen3-4b-instruct-2507");
    EXPECT_EQ(status.value().value["size"], 2497281120u);
}

TEST_F(ModelCommandsTest, LongWaitsRunOnThreadsOfTheirOwn) {
    // A download or a model run waits for minutes; on a shared worker it would keep a
    // capture waiting for one.
    (void)call("run_llama", Json{{"prompt", "p"}, {"schema", "{}"}, {"args", Json::array()}});
    // Compares the whole list, so the command must use the long-wait lane once and no other lane.
    // Its own result does not matter here, which is why it is discarded.
    EXPECT_EQ(executor_.lanes(), std::vector<Lane>{Lane::LongWait});
}

TEST_F(ModelCommandsTest, RunLlamaChecksItsArgumentsAndTheModel) {
    // The first call leaves "args" out and the second puts a number where strings belong.
    EXPECT_FALSE(call("run_llama", Json{{"prompt", "p"}, {"schema", "{}"}}));
    EXPECT_FALSE(call("run_llama", Json{{"prompt", "p"}, {"schema", "{}"}, {"args", {1}}}));

    // No model is installed in this fixture, yet the error is about the flag: arguments are
    // checked before the model. The allowed pair "-n 8" below gets past that check and meets the
    // missing model.
    auto denied = call("run_llama", Json{{"prompt", "p"}, {"schema", "{}"}, {"args", {"-x"}}});
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error(), "Flag -x is not allowed");

    auto missing =
        call("run_llama", Json{{"prompt", "p"}, {"schema", "{}"}, {"args", {"-n", "8"}}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The on-device model is not installed yet.");
}

TEST_F(ModelCommandsTest, RunLlamaTakesAnOptionalPrefixLengthInUtf16CodeUnits) {
    // "caf" and e-acute: four UTF-16 code units in five bytes, so a limit counted in bytes would
    // wrongly accept 5.
    const Json base{{"prompt", "caf\xC3\xA9"}, {"schema", "{}"}, {"args", Json::array()}};
    const auto with = [&](Json length) {
        Json args = base;
        args["prefixLength"] = std::move(length);
        return call("run_llama", args);
    };

    // Fails on its type, before the prompt's length is considered. The bounds in the message are
    // plus and minus 2^53 - 1, the integers a double holds exactly.
    auto fraction = with(1.5);
    ASSERT_FALSE(fraction);
    EXPECT_EQ(fraction.error(),
              "command run_llama: argument \"prefixLength\" must be an integer "
              "from -9007199254740991 to 9007199254740991");
    auto beyond = with(5);  // four code units, five bytes
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error(),
              "command run_llama: argument \"prefixLength\" must be from 0 to 4, "
              "the prompt's length in UTF-16 code units");
    // Within the prompt, or left out, the request goes on to find no model.
    for (const Json& length : {Json(4), Json(nullptr)}) {
        auto accepted = with(length);
        ASSERT_FALSE(accepted);
        EXPECT_EQ(accepted.error(), "The on-device model is not installed yet.");
    }
}

TEST_F(ModelCommandsTest, RunLlamaTakesAnOptionalDraftText) {
    const Json base{{"prompt", "p"}, {"schema", "{}"}, {"args", Json::array()}};
    const auto with = [&](Json draft) {
        Json args = base;
        args["draft"] = std::move(draft);
        return call("run_llama", args);
    };

    // Only the argument's name is looked for, so the wording of the type error may change freely.
    for (const Json& wrong : {Json(3), Json::array({"a"}), Json::object()}) {
        auto refused = with(wrong);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("\"draft\""), std::string::npos) << refused.error();
    }
    // An empty text is a valid draft, and null means none.
    for (const Json& draft : {Json("{\"lines\":[]}"), Json(""), Json(nullptr)}) {
        auto accepted = with(draft);
        ASSERT_FALSE(accepted);
        EXPECT_EQ(accepted.error(), "The on-device model is not installed yet.");
    }
}

TEST_F(ModelCommandsTest, DownloadTakesTheSourceFromTheEnvironmentAndBroadcastsProgress) {
    // The bundled digest belongs to the real model, so this body arrives "damaged".
    testing::TestHttpServer server(testing::patternedBytes(2'500'000));
    // Set before the command is called, and only for this test's scope.
    testing::ScopedEnv source("VELLUMKITE_MODEL_URL", server.url());

    auto result = call("download_model");
    // The reply can arrive before the last events have been delivered, so the executor is drained
    // until all three are there.
    executor_.drainUntil([&] { return sink_.events.size() >= 3; });

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The download arrived damaged, so it was deleted. Try again.");
    // One request without a range: a damaged download is not fetched again by itself.
    EXPECT_EQ(server.ranges(), std::vector<std::string>{""});
    ASSERT_EQ(sink_.events.size(), 3u);
    EXPECT_EQ(sink_.events[0].first, "model-progress");
    EXPECT_EQ(sink_.events[0].second["phase"], "downloading");
    // The total comes from the bundled manifest, not from the 2,500,000 bytes the server sends.
    EXPECT_EQ(sink_.events[0].second["total"], 2497281120u);
    EXPECT_EQ(sink_.events[1].second.dump(),
              R"({"received":2497281120,"total":2497281120,"phase":"verifying"})");
    // The part was deleted, so nothing is on disk when the failure is told.
    EXPECT_EQ(sink_.events[2].second.dump(),
              R"({"received":0,"total":2497281120,"phase":"failed",)"
              R"("error":"The download arrived damaged, so it was deleted. Try again."})");
    // The status agrees with the event: no part is left to resume from.
    EXPECT_EQ(call("model_status").value().value["state"], "missing");
}

}  // namespace
}  // namespace vk
