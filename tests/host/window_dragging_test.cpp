// Pages move their frameless windows through the host; a page reaches only its own window.
#include <gtest/gtest.h>

#include "fake_platform.h"

namespace vk {
namespace {

TEST(WindowDragging, APageMovesItsOwnWindowAndNoOther) {
    testing::FakeHost host;
    auto& windows = host.platform.recording;
    windows.openWindow("panel");
    windows.openWindow("main");

    EXPECT_TRUE(host.call("panel", "shell:start_dragging").ok());
    // Naming another window changes nothing: the caller's own window is the one moved.
    EXPECT_TRUE(host.call("panel", "shell:start_dragging", Json{{"label", "main"}}).ok());
    EXPECT_EQ(windows.dragged, (std::vector<std::string>{"panel", "panel"}));

    const auto gone = host.call("documents", "shell:start_dragging");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "no window labelled documents");
    EXPECT_EQ(windows.dragged.size(), 2u);
}

}  // namespace
}  // namespace vk
