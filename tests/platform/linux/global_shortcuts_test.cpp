// Global shortcuts against a real X server: presses sent with xdotool (XTest), and a
// combination another client holds.
// gtest comes before Xlib, whose None macro would otherwise clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/linux/x11_global_shortcuts.h"

#include <chrono>
#include <cstdlib>
#include <memory>

namespace vk::gtk {
namespace {

// Spins the main loop until `done` holds or about two seconds have passed.
template <class Predicate>
void spinUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        while (gtk_events_pending()) {
            gtk_main_iteration();
        }
        g_usleep(5000);
    }
}

// Spins for a short while so late events would arrive.
void settle() {
    int never = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    spinUntil([&] { return std::chrono::steady_clock::now() > deadline || never != 0; });
}

void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

class GlobalShortcutsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(GlobalShortcutsTest, ActsOncePerPressWhateverTheLockKeys) {
    X11GlobalShortcuts shortcuts;
    int presses = 0;
    ASSERT_TRUE(shortcuts.add("Control+Shift+G", [&] { ++presses; }).ok());

    xdotool("key ctrl+shift+g");
    spinUntil([&] { return presses == 1; });
    EXPECT_EQ(presses, 1);

    // Held down with auto-repeat: still one action until the keys are released.
    xdotool("keydown ctrl+shift+g");
    spinUntil([&] { return presses == 2; });
    xdotool("keydown g");
    xdotool("keydown g");
    settle();
    xdotool("keyup ctrl+shift+g");
    settle();
    EXPECT_EQ(presses, 2);

    // Caps Lock on does not hide the shortcut.
    xdotool("key Caps_Lock");
    xdotool("key ctrl+shift+g");
    spinUntil([&] { return presses == 3; });
    xdotool("key Caps_Lock");
    EXPECT_EQ(presses, 3);

    // Another combination of the same key is not the shortcut.
    xdotool("key ctrl+g");
    settle();
    EXPECT_EQ(presses, 3);

    shortcuts.removeAll();
    xdotool("key ctrl+shift+g");
    settle();
    EXPECT_EQ(presses, 3);
}

TEST_F(GlobalShortcutsTest, CommandIsTheSuperKeyNotControl) {
    X11GlobalShortcuts shortcuts;
    int presses = 0;
    ASSERT_TRUE(shortcuts.add("Cmd+Shift+G", [&] { ++presses; }).ok());

    xdotool("key ctrl+shift+g");
    settle();
    EXPECT_EQ(presses, 0) << "Control is not Command";

    xdotool("key super+shift+g");
    spinUntil([&] { return presses == 1; });
    EXPECT_EQ(presses, 1);
}

TEST_F(GlobalShortcutsTest, OneCombinationIsTakenOnceWhateverItsSpelling) {
    X11GlobalShortcuts shortcuts;
    int first = 0;
    int second = 0;
    ASSERT_TRUE(shortcuts.add("Control+G", [&] { ++first; }).ok());
    const auto again = shortcuts.add("Ctrl+g", [&] { ++second; });
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "this program already uses it");

    xdotool("key ctrl+g");
    spinUntil([&] { return first == 1; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(GlobalShortcutsTest, ActsWhileOneOfOurWindowsHoldsTheWholeKeyboard) {
    X11GlobalShortcuts shortcuts;
    int presses = 0;
    ASSERT_TRUE(shortcuts.add("Control+Shift+G", [&] { ++presses; }).ok());

    // A window of ours that takes the keyboard, as the capture overlay does.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    gtk_widget_show(window);
    spinUntil([&] { return gtk_widget_get_mapped(window); });
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    ::Display* x = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdkWindow));
    ASSERT_EQ(XGrabKeyboard(x, gdk_x11_window_get_xid(gdkWindow), True, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    gtk_window_present(GTK_WINDOW(window));
    settle();

    xdotool("key ctrl+shift+g");
    spinUntil([&] { return presses == 1; });
    EXPECT_EQ(presses, 1);
    xdotool("key ctrl+g");
    settle();
    EXPECT_EQ(presses, 1) << "another combination of the key acted";

    XUngrabKeyboard(x, CurrentTime);
    gtk_widget_destroy(window);
}

TEST_F(GlobalShortcutsTest, AComboHeldByAnotherProgramIsRefusedWithAReason) {
    // A second connection is a separate X client, like another program.
    std::unique_ptr<::Display, int (*)(::Display*)> other(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(other);
    const KeyCode key = XKeysymToKeycode(other.get(), XK_k);
    XGrabKey(other.get(), key, ControlMask | Mod1Mask, DefaultRootWindow(other.get()), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other.get(), False);

    X11GlobalShortcuts shortcuts;
    const auto taken = shortcuts.add("Control+Alt+K", [] {});
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "another program already uses it");
    EXPECT_TRUE(shortcuts.add("Control+Alt+J", [] {}).ok()) << "other combinations still work";
    EXPECT_EQ(shortcuts.add("Control+Launch", [] {}).error(), "the shortcut is not understood");
}

}  // namespace
}  // namespace vk::gtk
