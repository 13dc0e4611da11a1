// A window's page that ends on its own (its web process killed or out of memory): in the
// application it is loaded again, until it keeps ending; in `vellumkite read` the run ends
// with exit code 1 and says why instead of waiting for ever.
#include <gtest/gtest.h>

#include <sstream>

#include "app/page_restarts.h"
#include "fake_platform.h"
#include "lib/application.h"
#include "sql_test_support.h"

namespace vk {
namespace {

using namespace std::chrono_literals;

TEST(PageEnded, IsLoadedAgainUntilItKeepsEndingWithinAMinute) {
    testing::RecordingWindows windows;
    windows.openWindow("documents");
    PageRestarts restarts(windows, 3, 60s);
    const auto start = PageRestarts::Clock::now();
    for (int i = 0; i < 3; ++i) {
        restarts.pageEnded("documents", start + i * 1s);
    }
    EXPECT_EQ(windows.restarted, (std::vector<std::string>{"documents", "documents", "documents"}));
    EXPECT_TRUE(windows.exists("documents"));

    restarts.pageEnded("documents", start + 3s);
    EXPECT_FALSE(windows.exists("documents")) << "a page that keeps ending closes its window";
    EXPECT_EQ(windows.restarted.size(), 3U);

    // Endings long ago do not count against a window opened again.
    windows.openWindow("documents");
    restarts.pageEnded("documents", start + 200s);
    EXPECT_EQ(windows.restarted.size(), 4U);
    EXPECT_TRUE(windows.exists("documents"));
}

struct HostOnFakeDesktop {
    testing::TempFolder folder;
    testing::FakePlatform platform;
    AppFolders folders{folder.path() / "config", folder.path() / "data", folder.path() / "cache",
                       folder.path() / "state"};
};

TEST(PageEnded, EndsAReadingWithExitCodeOneAndItsReason) {
    HostOnFakeDesktop desk;
    Application app(desk.platform, desk.folders);
    std::ostringstream err;
    ASSERT_TRUE(app.setupReader(ReadJobRequest{desk.folder.path() / "notes.txt", "plain"}, err));
    ASSERT_TRUE(desk.platform.recording.exists("reader"));
    EXPECT_FALSE(desk.platform.quitCode);

    desk.platform.recording.endPage("reader");
    EXPECT_EQ(desk.platform.quitCode, 1);
    EXPECT_EQ(err.str(), std::string(kReadPageEnded) + "\n");
    EXPECT_TRUE(desk.platform.recording.restarted.empty());
}

TEST(PageEnded, InTheApplicationIsLoadedAgain) {
    HostOnFakeDesktop desk;
    Application app(desk.platform, desk.folders);
    desk.platform.recording.openWindow("documents");
    desk.platform.recording.endPage("documents");
    EXPECT_EQ(desk.platform.recording.restarted, std::vector<std::string>{"documents"});
    EXPECT_FALSE(desk.platform.quitCode);
}

}  // namespace
}  // namespace vk
