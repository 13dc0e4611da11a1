/*
 * Builds the tray menu and carries out the entry the user picks. The two functions are tied
 * together only by the id strings: each id listed in trayMenu is matched again in onTrayEntry, so
 * renaming one means changing both. An id that matches no branch does nothing.
 */
#include "app/tray_menu.h"

#include "app/floating_windows.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "base/child_groups.h"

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
    // The id itself is passed on to openMain, which lets one branch serve both entries.
    if (id == "timeline" || id == "settings") {
        (void)openMain(windows, app.events, id);
    } else if (id == "quit") {
        // The programs the host started end with it, at once rather than when the event
        // loop gets round to ending.
        endChildGroups();
        app.platform.quit(0);
    } else if (id == "capture") {
        captureFromHost(app, "single");
    } else if (id == "repeat") {
        captureFromHost(app, "repeat");
    } else if (id == "collect") {
        collectAction(app);
    } else if (id == "document") {
        // openDocuments hands its error back, so this branch has to show the message itself.
        if (auto opened = openDocuments(app); !opened) {
            showErrorInMain(windows, app.events, opened.error());
        }
    }
}

}  // namespace vk
