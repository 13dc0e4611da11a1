#pragma once
// Windows by label, each a webview showing one page of the embedded bundle.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/image.h"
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

// A picture a window shows from its very first frame, before its page has drawn anything:
// stretched over the whole window and darkened by black at `dim` opacity (0 to 1). The page
// is drawn over it on a transparent background, and the root element of a page so shown
// carries the class `has-backdrop` from the start.
struct Backdrop {
    std::shared_ptr<const Image> picture;
    double dim = 0;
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
    std::optional<Backdrop> backdrop;
};

class WindowSystem : public EventSink {
  public:
    // All calls on the main thread.
    virtual Result<void> create(const WindowSpec& def) = 0;
    virtual bool exists(const std::string& label) const = 0;
    // Asks the window to close; a missing window is ignored.
    virtual void close(const std::string& label) = 0;
    virtual Result<void> show(const std::string& label) = 0;
    // Takes the window off the screen without closing it; `show` brings it back where it was.
    virtual Result<void> hide(const std::string& label) = 0;
    // The labels of the windows on the screen now: shown, and not minimised.
    virtual std::vector<std::string> shownWindows() const = 0;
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
    // Loads the window's page again from its start, its address carrying the query
    // "?restarted" so that the page can say it was opened again. Fails when there is no
    // such window.
    virtual Result<void> restartPage(const std::string& label) = 0;

    // Called on the main thread once a window has gone, however it went; every listener,
    // in the order they were added.
    void onWindowGone(std::function<void(const std::string& label)> listener) {
        windowGone_.push_back(std::move(listener));
    }
    // Drops every listener, for an owner that goes before the window system.
    void clearWindowGoneListeners() { windowGone_.clear(); }

    // Called on the main thread when a window's page ended on its own while the window
    // stayed: the process that ran it crashed, ran out of memory or was killed.
    void onPageEnded(std::function<void(const std::string& label)> listener) {
        pageEnded_ = std::move(listener);
    }

  protected:
    void notifyWindowGone(const std::string& label) {
        for (const auto& listener : windowGone_) {
            listener(label);
        }
    }
    void notifyPageEnded(const std::string& label) {
        if (pageEnded_) {
            pageEnded_(label);
        }
    }

  private:
    std::vector<std::function<void(const std::string&)>> windowGone_;
    std::function<void(const std::string&)> pageEnded_;
};

}  // namespace vk
