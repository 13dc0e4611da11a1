// The global shortcuts portal path, against a stand-in portal on a private session bus: the
// capture and collect shortcuts are bound through it with their names and keys, a press the
// portal reports starts the action, and removing them closes the portal's session.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/portal_global_shortcuts.h"

namespace vk::gtk {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the main loop until `done` holds, for at most ten seconds.
bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

class PortalShortcuts : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vellumkite-portal-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        log = folder / "portal.log";
        fifo = folder / "press";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus);
        const std::string program = VELLUMKITE_FAKE_PORTAL;
        const char* argv[] = {program.c_str(), log.c_str(), fifo.c_str(), nullptr};
        GError* error = nullptr;
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT,
                                  nullptr, nullptr, &portal, &error))
            << (error ? error->message : "");
        ASSERT_TRUE(runUntil([&] { return readFile(log).find("ready") != std::string::npos; }))
            << "the stand-in portal did not start";
    }
    void TearDown() override {
        if (portal > 0) {
            ::kill(portal, SIGTERM);
            g_spawn_close_pid(portal);
        }
        g_test_dbus_down(bus);
        g_object_unref(bus);
        fs::remove_all(folder);
    }
    void press(const std::string& id) { std::ofstream(fifo) << id << "\n"; }
    bool logged(const std::string& line) {
        return runUntil([&] { return readFile(log).find(line + "\n") != std::string::npos; });
    }

    fs::path folder, log, fifo;
    GTestDBus* bus = nullptr;
    GPid portal = 0;
};

TEST_F(PortalShortcuts, TheyAreBoundThroughThePortalAndItsPressesStartTheirActions) {
    ASSERT_TRUE(portalOffersGlobalShortcuts());
    PortalGlobalShortcuts shortcuts;
    int captures = 0;
    int collects = 0;
    ASSERT_TRUE(
        shortcuts.addNamed("capture", "Capture text", "Control+Shift+G", [&] { ++captures; }));
    ASSERT_TRUE(shortcuts.addNamed("collect", "Collect session", "Control+Shift+Alt+G",
                                   [&] { ++collects; }));
    // The same keys twice in one registration cannot both be had.
    EXPECT_FALSE(shortcuts.addNamed("other", "Other", "ctrl+shift+g", [] {}));

    ASSERT_TRUE(logged("bind capture CTRL+SHIFT+g Capture text")) << readFile(log);
    ASSERT_TRUE(logged("bind collect CTRL+ALT+SHIFT+g Collect session")) << readFile(log);
    press("collect");
    ASSERT_TRUE(runUntil([&] { return collects == 1; })) << readFile(log);
    EXPECT_EQ(captures, 0);

    // Paused while a new shortcut is recorded: the portal's session goes, and with it the keys.
    shortcuts.removeAll();
    ASSERT_TRUE(logged("close")) << readFile(log);
    press("collect");
    ASSERT_TRUE(logged("pressed collect"));
    for (int i = 0; i < 50; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    EXPECT_EQ(collects, 1) << "a press reached a shortcut that was removed";

    // Registered again, in a new session.
    ASSERT_TRUE(shortcuts.addNamed("capture", "Capture text", "Super+K", [&] { ++captures; }));
    ASSERT_TRUE(logged("bind capture LOGO+k Capture text")) << readFile(log);
    press("capture");
    ASSERT_TRUE(runUntil([&] { return captures == 1; })) << readFile(log);
}

TEST(PortalTrigger, AcceleratorTextsInThePortalsForm) {
    EXPECT_EQ(portalTrigger("Control+Shift+G"), "CTRL+SHIFT+g");
    EXPECT_EQ(portalTrigger("CmdOrCtrl+Alt+F5"), "CTRL+ALT+F5");
    EXPECT_EQ(portalTrigger("Shift+Space"), "SHIFT+space");
    EXPECT_EQ(portalTrigger("Control+"), "");
}

}  // namespace
}  // namespace vk::gtk
