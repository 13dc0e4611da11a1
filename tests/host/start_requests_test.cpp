// A start of the application while one runs: the running instance acts on what the later
// start asked for (the main window to the front, or a capture as the tray starts it), and a
// later start ends with the outcome of handing its request over.
#include "app/start_requests.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "lib/instance_claim.h"

namespace vk {
namespace {

using testing::FakeHost;
using testing::FakeSingleInstance;

// Parsing goes by the first word: nothing at all or a leading option means Show, while "capture"
// takes at most one of --collect and --repeat. Both flags together, an unknown flag or a bare
// "collect" give no request instead of falling back to a single capture.
TEST(StartArguments, CaptureTakesOneModeAndOtherStartsAreShow) {
    const struct {
        std::vector<std::string> args;
        // Empty when the arguments are refused, so a refusal stays distinct from Show.
        std::optional<StartRequest> request;
    } cases[] = {
        {{}, StartRequest::Show},
        {{"--sync"}, StartRequest::Show},  // the toolkit's own options
        {{"capture"}, StartRequest::Capture},
        {{"capture", "--collect"}, StartRequest::Collect},
        {{"capture", "--repeat"}, StartRequest::Repeat},
        {{"capture", "--collect", "--repeat"}, std::nullopt},
        {{"capture", "--single"}, std::nullopt},
        {{"capture", "collect"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseStartArguments(c.args), c.request) << ::testing::PrintToString(c.args);
    }
}

// Each case gets its own host and instance, so the one window counted at the end can only come
// from that case's request.
TEST(StartRequests, ALaterStartOpensWhatItAskedFor) {
    struct Case {
        StartRequest request;
        const char* label;  // the window created
        const char* page;   // what its page address holds
    };
    for (const Case& c : {Case{StartRequest::Show, "main", "#/main/timeline"},
                          Case{StartRequest::Capture, "overlay", "mode=single"},
                          Case{StartRequest::Collect, "collect", "#/collect"},
                          Case{StartRequest::Repeat, "overlay", "mode=repeat"}}) {
        SCOPED_TRACE(std::string(startRequestName(c.request)));
        FakeHost host;
        FakeSingleInstance instance;
        serveStartRequests(host.app, instance, StartRequest::Show);
        // Draining before the later start runs whatever the first start queued, so a window it
        // opened would be caught here and not be mistaken for the later start's.
        host.platform.executor.drainQueued();
        EXPECT_TRUE(host.platform.recording.created.empty()) << "a plain first start shows nothing";

        instance.startAgain(c.request);
        // The wait is ended before the drain, so that work it releases onto the main queue still
        // runs before the windows are counted.
        host.platform.recording.finishWaits();
        host.platform.executor.drainQueued();
        // Fatal, because the next lines index the first window; a failure here also ends the loop,
        // leaving the remaining cases unrun.
        ASSERT_EQ(host.platform.recording.created.size(), 1u);
        EXPECT_EQ(host.platform.recording.created[0].label, c.label);
        // Capture and Repeat both open "overlay", so only the mode in the page address tells them
        // apart.
        EXPECT_NE(host.platform.recording.created[0].page.find(c.page), std::string::npos)
            << host.platform.recording.created[0].page;
    }
}

TEST(StartRequests, AnOpenMainWindowComesToTheFrontAtItsPageAndCollectAddsAnArea) {
    FakeHost host;
    FakeSingleInstance instance;
    serveStartRequests(host.app, instance, StartRequest::Show);
    host.platform.recording.openWindow("main");
    host.platform.recording.openWindow("collect");

    // Both requests are made before a single drain; the checks then show that Show only focused
    // "main" and Collect only sent an event to "collect".
    instance.startAgain(StartRequest::Show);
    instance.startAgain(StartRequest::Collect);
    host.platform.executor.drainQueued();
    EXPECT_TRUE(host.platform.recording.created.empty());
    EXPECT_EQ(host.platform.recording.focused, std::vector<std::string>{"main"});
    ASSERT_EQ(host.platform.recording.events.size(), 1u) << "the main window is not navigated";
    EXPECT_EQ(host.platform.recording.events[0].label, "collect");
    EXPECT_EQ(host.platform.recording.events[0].name, "collect-shortcut");
}

TEST(StartRequests, TheFirstStartOfACaptureCapturesOnceTheLoopRuns) {
    FakeHost host;
    FakeSingleInstance instance;
    // The request passed here is the first start's own, so no startAgain is needed to set off the
    // capture.
    serveStartRequests(host.app, instance, StartRequest::Repeat);
    EXPECT_TRUE(host.platform.recording.created.empty());
    // Two drains are needed: the first runs the queued start, and the second runs what follows
    // once its wait has ended.
    host.platform.executor.drainQueued();
    host.platform.recording.finishWaits();
    host.platform.executor.drainQueued();
    ASSERT_EQ(host.platform.recording.created.size(), 1u);
    EXPECT_NE(host.platform.recording.created[0].page.find("mode=repeat"), std::string::npos);
}

// Instances that claim what the test says; what they were asked is recorded here.
struct ClaimRecord {
    Result<SingleInstance::Claim> outcome = SingleInstance::Claim::First;
    std::vector<StartRequest> claimed;
};
// Shared at namespace scope because claimStart makes the instance through a factory, which leaves
// the test no object to configure or query beforehand.
ClaimRecord record;

class RecordedInstance final : public SingleInstance {
  public:
    Result<Claim> claim(StartRequest request) override {
        // Recorded before the outcome is returned, so a claim that fails is still listed.
        record.claimed.push_back(request);
        return record.outcome;
    }
    // The handler is dropped, as these cases only go as far as the claim.
    void onRequest(std::function<void(StartRequest)>) override {}
};

std::unique_ptr<SingleInstance> makeRecordedInstance() {
    return std::make_unique<RecordedInstance>();
}

// Expected exit codes are 0 for a request handed over, 1 for a claim that failed and 2 for
// arguments that were refused.
TEST(StartRequests, OnlyTheFirstStartGoesOnAndALaterOneEndsWithTheHandOversOutcome) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Result<SingleInstance::Claim> outcome;
        std::optional<int> exitCode;  // nothing: this start goes on to be the instance
        std::vector<StartRequest> claimed;
    };
    // The last case sets HandedOver, which would end with 0 if a claim were made; expecting 2 and
    // an empty claim list shows that arguments are checked first.
    const Case cases[] = {
        {"handed over",
         {"capture", "--collect"},
         SingleInstance::Claim::HandedOver,
         0,
         {StartRequest::Collect}},
        {"not taken", {}, fail("did not answer"), 1, {StartRequest::Show}},
        {"the first",
         {"capture"},
         SingleInstance::Claim::First,
         std::nullopt,
         {StartRequest::Capture}},
        {"arguments capture does not take",
         {"capture", "--now"},
         SingleInstance::Claim::HandedOver,
         2,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole record, since claims left from the case before would add up: the
        // second case would see Collect, Show instead of Show.
        record = ClaimRecord{c.outcome, {}};
        const auto start = claimStart(c.args, makeRecordedInstance);
        EXPECT_EQ(start.exitCode, c.exitCode);
        EXPECT_EQ(record.claimed, c.claimed);
        if (!start.exitCode) {
            ASSERT_NE(start.instance, nullptr);
            // A case that expects to go on must list a claim, because front() needs a non-empty
            // vector.
            EXPECT_EQ(start.request, c.claimed.front());
        }
    }
}

}  // namespace
}  // namespace vk
