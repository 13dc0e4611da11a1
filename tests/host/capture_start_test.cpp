// Starting a capture while an overlay is open: the screen is read only after the old overlay
// has left it, whichever way the new capture was asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/shortcuts.h"
#include "app/window_catalogue.h"
#include "capture/capture_commands.h"
#include "fake_platform.h"

namespace vk {
namespace {

using Shown = std::vector<std::string>;

// The fake host with shorthands for what these tests look at. Time stands still in it: a capture's
// wait for the screen ends only when a test calls `finishWaits`, so the state before and after the
// wait can be checked separately.
struct Host : testing::FakeHost {
    void openOverlay() { platform.recording.openWindow("overlay"); }
    // One entry for each attempt to read the screen, listing the windows shown at that moment. An
    // empty entry means a clear screen; an empty list means no read yet.
    const std::vector<Shown>& reads() const { return platform.shots.reads; }
    bool holdsScreenshot() const { return state.get<CaptureState>().peek() != nullptr; }
    // Counts overlays the host itself created. The one a test puts up with `openOverlay` is not in
    // `created`, so the count starts at 0 with an overlay already open.
    std::size_t overlaysOpened() const {
        std::size_t n = 0;
        for (const auto& window : platform.recording.created) {
            n += window.label == "overlay" ? 1 : 0;
        }
        return n;
    }
};

TEST(CaptureStart, ReadsTheScreenOnlyOnceTheOldOverlayHasLeftIt) {
    // Both ways must give the same order of events, so they share one body. `start` only begins
    // the capture and says where the answer goes.
    struct Way {
        const char* name;
        std::function<void(Host&, std::optional<CommandResult>&)> start;
    };
    const Way ways[] = {
        {"Try again on the overlay",
         [](Host& host, std::optional<CommandResult>& answer) {
             host.registry.dispatch("start_capture",
                                    CommandRequest{"overlay", Json{{"mode", "single"}}, {}, {}},
                                    [&answer](CommandResult r) { answer = std::move(r); });
         }},
        {"the capture shortcut over the overlay",
         [](Host& host, std::optional<CommandResult>& answer) {
             setShortcuts(host.app, "Control+Shift+G", "Control+Shift+K");
             host.platform.keys.press("Control+Shift+G");
             // Filled in at once so that the drain below has nothing to wait for. The read must
             // therefore be complete when `finishWaits` returns.
             answer = CommandResult(CommandOutput::nothing());  // the shortcut has no caller
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Host host;
        host.openOverlay();
        std::optional<CommandResult> answer;
        way.start(host, answer);

        // Before the wait ends, the old overlay is already closed, but nothing has been read and
        // no new overlay exists. Reading here would freeze the old overlay into the picture.
        EXPECT_FALSE(host.platform.recording.exists("overlay")) << "the old overlay was not closed";
        EXPECT_TRUE(host.reads().empty()) << "the screen was read with the old overlay on it";
        EXPECT_EQ(host.overlaysOpened(), 0u);
        // One wait is pending, and it has an upper limit, so a window that is slow to go can't
        // hold up the capture for good.
        ASSERT_EQ(host.platform.recording.waitLimits.size(), 1u);
        EXPECT_EQ(host.platform.recording.waitLimits[0], kScreenSettleLimit);

        host.platform.recording.finishWaits();
        // The answer may come after the waits end, and `answer->ok()` needs a filled optional.
        host.platform.executor.drainUntil([&] { return answer.has_value(); });
        ASSERT_TRUE(answer->ok()) << answer->error();
        ASSERT_EQ(host.reads().size(), 1u);
        EXPECT_EQ(host.reads()[0], Shown{}) << "windows were on the screen when it was read";
        EXPECT_EQ(host.overlaysOpened(), 1u);
        EXPECT_TRUE(host.holdsScreenshot());
    }
}

// Our own windows are not part of the frozen picture: they leave the screen before it is
// read and come back however the overlay goes, or at once when there is no overlay.
TEST(CaptureStart, OurWindowsLeaveThePictureAndComeBackWhenTheOverlayGoes) {
    // `overlayGoes` is the step that removes the new overlay. It is empty for the failing screen,
    // where no overlay opens and the windows must return without any further step.
    struct Way {
        const char* name;
        bool screenFails;
        std::function<void(Host&)> overlayGoes;
    };
    const Way ways[] = {
        {"Escape on the overlay", false,
         [](Host& host) { ASSERT_TRUE(host.call("overlay", "close_overlay").ok()); }},
        {"a result panel in its place", false,
         [](Host& host) {
             const Json selection{{"x", 10}, {"y", 10}, {"w", 20}, {"h", 20}};
             const auto shown = host.call("overlay", "show_panel",
                                          Json{{"captureId", 3}, {"selection", selection}});
             ASSERT_TRUE(shown.ok()) << shown.error();
         }},
        {"the screen cannot be read", true, [](Host&) {}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Host host;
        host.platform.recording.openWindow("collect");
        host.platform.recording.openWindow("main");
        if (way.screenFails) {
            host.platform.shots.failure = "the X server refused";
        }
        std::optional<CommandResult> answer;
        host.registry.dispatch("start_capture",
                               CommandRequest{"collect", Json{{"mode", "collect"}}, {}, {}},
                               [&](CommandResult r) { answer = std::move(r); });
        // Hiding happens as soon as the command is dispatched, before the wait, since the wait is
        // there to let the windows leave the screen.
        EXPECT_EQ(host.platform.recording.shownWindows(), Shown{});
        host.platform.recording.finishWaits();
        host.platform.executor.drainUntil([&] { return answer.has_value(); });
        // A read that fails is recorded too, so this holds in the failing case and shows that the
        // windows were hidden there as well.
        ASSERT_EQ(host.reads().size(), 1u);
        EXPECT_EQ(host.reads()[0], Shown{}) << "our windows were in the picture";
        // After a good read the overlay stands alone, and our windows stay hidden until it goes.
        if (!way.screenFails) {
            EXPECT_EQ(host.platform.recording.shownWindows(), Shown{"overlay"});
            way.overlayGoes(host);
        }
        const Shown shown = host.platform.recording.shownWindows();
        // Looks for each window instead of comparing the whole list, because the result panel may
        // be on the screen beside them.
        EXPECT_TRUE(std::ranges::find(shown, "collect") != shown.end());
        EXPECT_TRUE(std::ranges::find(shown, "main") != shown.end());
        EXPECT_FALSE(host.platform.recording.exists("overlay"));
    }
}

// A capture started from an open overlay keeps our windows off the screen: the old
// overlay's going does not bring them back for a moment.
TEST(CaptureStart, AnotherCaptureOverAnOverlayKeepsOurWindowsHidden) {
    Host host;
    host.platform.recording.openWindow("panel");
    std::optional<CommandResult> first;
    host.registry.dispatch("start_capture",
                           CommandRequest{"panel", Json{{"mode", "single"}}, {}, {}},
                           [&](CommandResult r) { first = std::move(r); });
    host.platform.recording.finishWaits();
    host.platform.executor.drainUntil([&] { return first.has_value(); });
    ASSERT_EQ(host.overlaysOpened(), 1u);

    // The second capture starts while "panel" is still hidden by the first. Closing the first
    // overlay would normally bring it back, and the empty list below shows that it doesn't.
    std::optional<CommandResult> again;
    host.registry.dispatch("start_capture",
                           CommandRequest{"overlay", Json{{"mode", "single"}}, {}, {}},
                           [&](CommandResult r) { again = std::move(r); });
    EXPECT_EQ(host.platform.recording.shownWindows(), Shown{});
    host.platform.recording.finishWaits();
    host.platform.executor.drainUntil([&] { return again.has_value(); });
    EXPECT_EQ(host.reads().back(), Shown{});
    EXPECT_EQ(host.platform.recording.shownWindows(), Shown{"overlay"});

    ASSERT_TRUE(host.call("overlay", "close_overlay").ok());
    // "panel" was hidden by the first capture and was not on the screen when the second began, so
    // the record of what to bring back has to survive from one capture to the next.
    EXPECT_EQ(host.platform.recording.shownWindows(), Shown{"panel"});
}

// Both captures are waiting when the waits are finished together. The earlier one must neither
// read the screen nor open an overlay, yet its caller still gets an answer, and a successful one:
// being overtaken is not an error. The page address shows that the overlay belongs to the later
// request, "repeat".
TEST(CaptureStart, ACaptureOvertakenWhileItWaitsLeavesTheScreenToTheLaterOne) {
    Host host;
    host.openOverlay();
    std::vector<Result<void>> done;
    startCapture(host.app, overlayWindow, "single",
                 [&](Result<void> r) { done.push_back(std::move(r)); });
    startCapture(host.app, overlayWindow, "repeat",
                 [&](Result<void> r) { done.push_back(std::move(r)); });
    host.platform.recording.finishWaits();

    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(done[0].ok());
    EXPECT_TRUE(done[1].ok());
    EXPECT_EQ(host.reads().size(), 1u);
    ASSERT_EQ(host.overlaysOpened(), 1u);
    EXPECT_EQ(host.platform.recording.created[0].page, "index.html#/overlay?mode=repeat");
}

TEST(CaptureStart, AFailedReadIsTheCallersAnswerAndTheShortcutsMessage) {
    Host host;
    // Stays set for the whole test, so the command and the shortcut's capture below meet the same
    // failure.
    host.platform.shots.failure = "the X server refused";

    std::optional<CommandResult> answer;
    host.registry.dispatch("start_capture",
                           CommandRequest{"overlay", Json{{"mode", "single"}}, {}, {}},
                           [&](CommandResult r) { answer = std::move(r); });
    host.platform.recording.finishWaits();
    host.platform.executor.drainUntil([&] { return answer.has_value(); });
    ASSERT_FALSE(answer->ok());
    EXPECT_EQ(answer->error(), "Screen capture failed: the X server refused");

    // No page asked for this capture, so there is nobody to answer. The message goes to the main
    // window instead, inside its page address.
    captureFromHost(host.app, "single");
    host.platform.recording.finishWaits();
    // The only window created is the one with the message, so the failed command before it opened
    // nothing, and neither capture opened an overlay.
    ASSERT_EQ(host.platform.recording.created.size(), 1u);
    // The message is percent-encoded to survive in the address: a space becomes %20 and the colon
    // %3A.
    EXPECT_EQ(host.platform.recording.created[0].page,
              "index.html#/main/timeline?error=Screen%20capture%20failed%3A%20the%20X%20server%20"
              "refused");
    EXPECT_FALSE(host.holdsScreenshot());
}

}  // namespace
}  // namespace vk
