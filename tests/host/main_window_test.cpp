/*
 * Checks that the main window is created once, with its route in the page address, and that a
 * later request reaches it as a navigate event. RecordingWindows keeps both the created windows
 * and the events. Events pass through EventHub and the executor, so a test drains the executor
 * before reading them.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <map>

#include "recording_windows.h"
#include "test_executor.h"

namespace vk {
namespace {

using testing::RecordingWindows;

TEST(MainWindow, OpensOnceThenNavigates) {
    testing::TestExecutor executor;
    RecordingWindows windows;
    EventHub events(executor, windows);

    ASSERT_TRUE(openMain(windows, events, "welcome").ok());
    ASSERT_TRUE(openMain(windows, events, "settings?error=Ctrl%2BShift%2BG").ok());
    executor.drainUntil([&] { return !windows.events.empty(); });

    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0].page, "index.html#/main/welcome");
    EXPECT_EQ(windows.created[0].title, "Vellumkite");
    ASSERT_EQ(windows.events.size(), 1u);
    EXPECT_EQ(windows.events[0].label, "main");
    EXPECT_EQ(windows.events[0].name, "navigate");
    // The route arrives with its percent escapes intact; decoding is left to the receiver.
    EXPECT_EQ(windows.events[0].payload, Json("settings?error=Ctrl%2BShift%2BG"));
}

TEST(MainWindow, ErrorsArePercentEncodedIntoTheTimelineRoute) {
    testing::TestExecutor executor;
    RecordingWindows windows;
    EventHub events(executor, windows);
    showErrorInMain(windows, events, "Screen capture failed: 100%");
    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0].page,
              "index.html#/main/timeline?error=Screen%20capture%20failed%3A%20100%25");
}

}  // namespace
}  // namespace vk
