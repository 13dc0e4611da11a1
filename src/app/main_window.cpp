/*
 * Brings the window labelled "main" to the user, creating it when there is none. openMain also
 * sends it to a route, while raiseMain leaves an open window on its page.
 */
#include "app/main_window.h"

#include "app/window_catalogue.h"
#include "base/text.h"

namespace vk {

namespace {

constexpr const char* kMain = "main";

// Stops at the first step that fails, so a window that can't be shown is not given the focus.
Result<void> toTheFront(WindowSystem& windows) {
    for (auto step : {&WindowSystem::show, &WindowSystem::unminimize, &WindowSystem::focus}) {
        if (auto done = (windows.*step)(kMain); !done) {
            return done;
        }
    }
    return {};
}

}  // namespace

Result<void> openMain(WindowSystem& windows, EventHub& events, const std::string& route) {
    if (!windows.exists(kMain)) {
        return windows.create(mainWindow(route));
    }
    if (auto raised = toTheFront(windows); !raised) {
        return raised;
    }
    events.emitTo(kMain, "navigate", route);
    return {};
}

Result<void> raiseMain(WindowSystem& windows) {
    if (!windows.exists(kMain)) {
        return windows.create(mainWindow("timeline"));
    }
    return toTheFront(windows);
}

// Encoding keeps characters such as & or # in the message from ending the query value early.
void showErrorInMain(WindowSystem& windows, EventHub& events, std::string_view message) {
    (void)openMain(windows, events, "timeline?error=" + percentEncode(message));
}

}  // namespace vk
