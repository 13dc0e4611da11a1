// The id the desktop portal knows this program by, read from the systemd unit its desktop's
// launcher started it in.
#include <gtest/gtest.h>

#include "platform/linux/portal_screenshot.h"

namespace vk::gtk {
namespace {

TEST(PortalAppId, ReadFromTheUnitALauncherStartsTheProgramIn) {
    const std::pair<const char*, const char*> cases[] = {
        {"app-gnome-com.vellumkite.app-4242.scope", "com.vellumkite.app"},  // GNOME Shell
        {"app-com.vellumkite.app@2f1c0e.service", "com.vellumkite.app"},    // KDE Plasma
        {"app-com.vellumkite.app.service", "com.vellumkite.app"},
        {"app-glib-com.vellumkite.app-77.scope", "com.vellumkite.app"},
        {"app-gnome-org.example.some\\x2dtool-9.scope", "org.example.some-tool"},
        // Started from a terminal: the terminal's unit, or none naming an application.
        {"app-org.kde.konsole-1234.scope", "org.kde.konsole"},
        {"vte-spawn-3b1a2c9d.scope", ""},
        {"session-3.scope", ""},
        {"app-noid.scope", ""},
        {"", ""},
    };
    for (const auto& [unit, id] : cases) {
        EXPECT_EQ(appIdFromUnit(unit), id) << unit;
    }
}

TEST(PortalAppId, TheUnitIsTheLastOneOnTheUnifiedHierarchysPath) {
    EXPECT_EQ(unitFromCgroup("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                             "app-gnome-com.vellumkite.app-4242.scope\n"),
              "app-gnome-com.vellumkite.app-4242.scope");
    EXPECT_EQ(unitFromCgroup("0::/\n"), "");
    EXPECT_EQ(unitFromCgroup(""), "");
}

}  // namespace
}  // namespace vk::gtk
