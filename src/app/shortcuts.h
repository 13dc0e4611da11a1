#pragma once
// The two global shortcuts (capture and collect), and what the host does on each.
#include <string>
#include <vector>

#include "base/json.h"
#include "shell/app_handle.h"

namespace vk {

struct ShortcutConflict {
    std::string action;       // "capture" or "collect"
    std::string accelerator;  // the text that was asked for
    std::string reason;
};

Json toJson(const ShortcutConflict& conflict);

// Replaces every registration; never fails: what cannot be registered comes back.
std::vector<ShortcutConflict> setShortcuts(AppHandle& app, const std::string& capture,
                                           const std::string& collect);

// Removes every registration until the next setShortcuts.
void pauseShortcuts(AppHandle& app);

// A capture started by the host (tray or shortcut); a failure shows in the main window.
void captureFromHost(AppHandle& app, const std::string& mode);

// Opens the collect window, or asks the open one for one more capture.
void collectAction(AppHandle& app);

}  // namespace vk
