// Registering the capture and collect shortcuts: what is registered, what comes back as
// a conflict, and which tray entries show their shortcut.
#include "app/shortcuts.h"

#include <gtest/gtest.h>

#include "app/tray_state.h"
#include "fake_platform.h"

namespace vk {
namespace {

// The order of the members matters, as C++ builds them in the order declared: `events` takes parts
// of `platform`, and `app` takes `platform`, `events` and `state`. Moving `app` up would hand it
// objects that don't exist yet.
class ShortcutsTest : public ::testing::Test {
  protected:
    // Puts a tray state with both entry ids in place before a test sets shortcuts, so that hints
    // can be expected for "capture" and "collect".
    ShortcutsTest() { state.manage(std::make_unique<TrayState>()).set({"capture", "collect"}); }

    std::vector<std::string> registered() const {
        std::vector<std::string> texts;
        for (const auto& added : platform.keys.added) {
            texts.push_back(added.accelerator);
        }
        return texts;
    }

    testing::FakePlatform platform;
    EventHub events{platform.executor, platform.recording};
    ManagedState state;
    AppHandle app{platform, events, state, {}};
};

TEST_F(ShortcutsTest, OneCombinationSpelledTwoWaysIsTheCaptureShortcutOnly) {
    // The pairs differ in key names, letter case and the order of modifiers. In the third,
    // CommandOrControl has to count as Control; in the fourth, Command equals Super and Alt equals
    // Option.
    const std::pair<std::string, std::string> pairs[] = {
        {"Control+G", "Ctrl+G"},
        {"Control+Shift+G", "control+shift+g"},
        {"CommandOrControl+Shift+G", "Shift+Control+G"},
        {"Command+Alt+K", "Option+Super+K"},
    };
    for (const auto& [capture, collect] : pairs) {
        // The old values make the nullopt checks below mean something: on an empty map,
        // `hints["capture"]` would insert nullopt and pass even if no hint had been touched.
        platform.trayIcon.hints = {{"capture", "stale"}, {"collect", "stale"}};
        const auto conflicts = setShortcuts(app, capture, collect);

        ASSERT_EQ(conflicts.size(), 1u) << capture << " / " << collect;
        EXPECT_EQ(toJson(conflicts[0]), (Json{{"action", "collect"},
                                              {"accelerator", collect},
                                              {"reason", "it's already your Capture shortcut"}}));
        // The platform is shared by all four pairs, so from the second on this also shows that the
        // shortcuts of the pair before were removed.
        EXPECT_EQ(registered(), std::vector<std::string>{capture});
        // Capture is registered, yet its hint is expected to be cleared along with that of
        // collect.
        EXPECT_EQ(platform.trayIcon.hints["capture"], std::nullopt) << capture;
        EXPECT_EQ(platform.trayIcon.hints["collect"], std::nullopt) << capture;
    }
}

TEST_F(ShortcutsTest, TheWindowsKeyAndControlAreDifferentShortcuts) {
    // Counterpart to the pairs above: Command must not be folded into Control, although
    // CommandOrControl is.
    const auto conflicts = setShortcuts(app, "Control+Shift+G", "Command+Shift+G");
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(registered(), (std::vector<std::string>{"Control+Shift+G", "Command+Shift+G"}));
    EXPECT_EQ(platform.trayIcon.hints["capture"], "Control+Shift+G");
    EXPECT_EQ(platform.trayIcon.hints["collect"], "Command+Shift+G");
}

TEST_F(ShortcutsTest, AShortcutAnotherProgramHoldsLeavesTheOtherRegistered) {
    // Capture comes first in the call, so its refusal also shows that collect is still tried
    // afterwards. The key has to be spelled as in the call, because the recorder compares the
    // plain text.
    platform.keys.refused["Control+Shift+G"] = "another program already uses it";
    const auto conflicts = setShortcuts(app, "Control+Shift+G", "Control+Shift+Alt+G");
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].action, "capture");
    EXPECT_EQ(conflicts[0].reason, "another program already uses it");
    EXPECT_EQ(registered(), std::vector<std::string>{"Control+Shift+Alt+G"});
    EXPECT_EQ(platform.trayIcon.hints["capture"], std::nullopt);
    EXPECT_EQ(platform.trayIcon.hints["collect"], "Control+Shift+Alt+G");
}

}  // namespace
}  // namespace vk
