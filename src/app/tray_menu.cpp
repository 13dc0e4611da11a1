#include "app/tray_menu.h"

#include "app/main_window.h"

namespace vk {

TraySpec trayMenu(Bytes iconPng) {
    return TraySpec{
        "vellumkite",
        "Vellumkite",
        std::move(iconPng),
        {
            {"capture", "Capture Text"},
            {"repeat", "Capture Same Area Again"},
            {"collect", "Start Collect Session"},
            {"document", "Open Document…"},
            TrayMenuEntry::separator(),
            {"timeline", "Open Vellumkite"},
            {"settings", "Settings…"},
            TrayMenuEntry::separator(),
            {"quit", "Quit Vellumkite"},
        },
    };
}

void onTrayEntry(AppHandle& app, const std::string& id) {
    WindowSystem& windows = app.platform.windows();
    if (id == "timeline" || id == "settings") {
        (void)openMain(windows, app.events, id);
    } else if (id == "quit") {
        app.platform.quit(0);
    } else if (id == "capture" || id == "repeat") {
        showErrorInMain(windows, app.events, "Screen capture is not available yet.");
    } else if (id == "collect") {
        showErrorInMain(windows, app.events, "Collect sessions are not available yet.");
    } else if (id == "document") {
        showErrorInMain(windows, app.events, "Reading documents is not available yet.");
    }
}

}  // namespace vk
