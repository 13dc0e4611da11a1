/*
 * Reuses the main window when it exists and creates it otherwise. A new window receives the route
 * at creation, an existing one by event.
 */
#include "app/main_window.h"

#include "app/window_catalogue.h"
#include "base/text.h"

namespace vk {

Result<void> openMain(WindowSystem& windows, EventHub& events, const std::string& route) {
    const std::string label = "main";
    if (!windows.exists(label)) {
        return windows.create(mainWindow(route));
    }
    // Stops at the first failure, so navigate is sent only to a window that was shown, restored
    // and focused.
    for (auto step : {&WindowSystem::show, &WindowSystem::unminimize, &WindowSystem::focus}) {
        if (auto done = (windows.*step)(label); !done) {
            return done;
        }
    }
    events.emitTo(label, "navigate", route);
    return {};
}

void showErrorInMain(WindowSystem& windows, EventHub& events, std::string_view message) {
    (void)openMain(windows, events, "timeline?error=" + percentEncode(message));
}

}  // namespace vk
