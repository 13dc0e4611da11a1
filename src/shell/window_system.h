#pragma once
// Windows by label, each a webview showing one page of the embedded bundle.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/events.h"

namespace vk {

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPoint {
    double x = 0;
    double y = 0;
};

struct PhysicalPoint {
    int x = 0;
    int y = 0;
};

struct PhysicalSize {
    int width = 0;
    int height = 0;
};

// Where a window is, in the window system's physical pixels, and its scale factor.
struct WindowGeometry {
    double scale = 1;
    PhysicalPoint outerPosition;
    PhysicalSize size;
};

struct WindowSpec {
    std::string label;
    std::string page;  // bundle address with its fragment, e.g. "index.html#/engine"
    std::string title;
    std::optional<LogicalSize> size;
    std::optional<LogicalSize> minSize;
    std::optional<LogicalPoint> position;  // unset: centred
    bool visible = true;
    bool decorated = true;
    bool resizable = true;
    bool alwaysOnTop = false;
    bool skipTaskbar = false;
    bool takesFocus = true;
    bool transparent = false;
    bool fileDropToPage = false;  // dropped files go to the page instead of the shell
    bool grabsKeyboard = false;   // takes the whole keyboard while it is shown
};

class WindowSystem : public EventSink {
  public:
    // All calls on the main thread.
    virtual Result<void> create(const WindowSpec& def) = 0;
    virtual bool exists(const std::string& label) const = 0;
    // Asks the window to close; a missing window is ignored.
    virtual void close(const std::string& label) = 0;
    virtual Result<void> show(const std::string& label) = 0;
    virtual Result<void> unminimize(const std::string& label) = 0;
    virtual Result<void> focus(const std::string& label) = 0;
    virtual Result<WindowGeometry> geometry(const std::string& label) const = 0;
    // How the desktop's services name the window when a dialog of theirs belongs to it
    // ("x11:1a00007" under X11 and XWayland); empty for a window that is missing or hidden.
    virtual std::string parentHandle(const std::string& label) const {
        (void)label;
        return {};
    }
    virtual Result<void> setPosition(const std::string& label, LogicalPoint position) = 0;
    virtual Result<void> setSize(const std::string& label, LogicalSize size) = 0;
    // Hands the press of the primary button that is still held on the window to the window
    // manager, which moves the window with the pointer until the button is released. Fails
    // when no such press is held on that window.
    virtual Result<void> startDragging(const std::string& label) = 0;
    // Runs `then` on the main thread once the windows hidden so far have left the screen and
    // what was under them had a frame to be drawn again, or after `limit` at the latest.
    virtual void afterHiddenWindowsLeave(std::chrono::milliseconds limit,
                                         std::function<void()> then) = 0;

    // Called on the main thread once a window has gone, however it went.
    void onWindowGone(std::function<void(const std::string& label)> listener) {
        windowGone_ = std::move(listener);
    }

  protected:
    void notifyWindowGone(const std::string& label) {
        if (windowGone_) {
            windowGone_(label);
        }
    }

  private:
    std::function<void(const std::string&)> windowGone_;
};

}  // namespace vk
