#pragma once
// Global shortcuts through passive key grabs on the root window. While one of our own
// windows holds the whole keyboard (the capture overlay), the grabs do not fire, so key
// presses for our windows are matched against the same combinations here.
#include <gdk/gdk.h>

#include <functional>
#include <vector>

#include "shell/global_shortcuts.h"

namespace vk::gtk {

class X11GlobalShortcuts final : public GlobalShortcuts {
  public:
    X11GlobalShortcuts();
    ~X11GlobalShortcuts() override;
    X11GlobalShortcuts(const X11GlobalShortcuts&) = delete;
    X11GlobalShortcuts& operator=(const X11GlobalShortcuts&) = delete;

    Result<void> add(const std::string& accelerator, std::function<void()> onPress) override;
    void removeAll() override;

  private:
    struct Binding {
        unsigned keycode = 0;
        unsigned modifiers = 0;  // X modifier mask, without Lock and NumLock
        std::function<void()> onPress;
        bool down = false;  // pressed and not yet released: repeats are ignored
    };

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
    GdkFilterReturn onXEvent(void* xevent);
    std::vector<Binding> bindings_;
    unsigned numLockMask_ = 0;  // read when a combination is grabbed, not per key event
    int xInputOpcode_ = -1;     // of the XInput extension, whose key events GDK receives
    bool filterInstalled_ = false;
};

}  // namespace vk::gtk
