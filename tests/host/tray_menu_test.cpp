// The tray menu's entries on a fake desktop: each opens the window it names, and a capture
// started from the tray opens the overlay in its mode over the display under the pointer.
#include "app/tray_menu.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace vk {
namespace {

TEST(TrayMenu, EachEntryOpensItsWindow) {
    struct Case {
        const char* entry;
        const char* label;  // the window created
        const char* page;   // what its page address holds
    };
    // "quit" is left out: it ends the programs this test process has started.
    for (const Case& c :
         {Case{"capture", "overlay", "mode=single"}, Case{"repeat", "overlay", "mode=repeat"},
          Case{"collect", "collect", "#/collect"}, Case{"document", "documents", "#/documents"},
          Case{"timeline", "main", "#/main/timeline"},
          Case{"settings", "main", "#/main/settings"}}) {
        SCOPED_TRACE(c.entry);
        testing::FakeHost host;
        onTrayEntry(host.app, c.entry);
        host.platform.recording.finishWaits();
        host.platform.executor.drainUntil([] { return true; });

        ASSERT_EQ(host.platform.recording.created.size(), 1u);
        EXPECT_EQ(host.platform.recording.created[0].label, c.label);
        EXPECT_NE(host.platform.recording.created[0].page.find(c.page), std::string::npos)
            << host.platform.recording.created[0].page;
    }
}

TEST(TrayMenu, ACaptureThatCannotReadTheScreenSaysSoInTheMainWindow) {
    testing::FakeHost host;
    host.platform.shots.failure = "no picture";
    onTrayEntry(host.app, "capture");
    host.platform.recording.finishWaits();
    host.platform.executor.drainUntil([] { return true; });

    ASSERT_EQ(host.platform.recording.created.size(), 1u);
    EXPECT_EQ(host.platform.recording.created[0].label, "main");
    EXPECT_NE(host.platform.recording.created[0].page.find(
                  "timeline?error=Screen%20capture%20failed%3A%20no%20picture"),
              std::string::npos)
        << host.platform.recording.created[0].page;
}

}  // namespace
}  // namespace vk
