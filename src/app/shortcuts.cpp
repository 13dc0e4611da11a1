/*
 * Registers the two global shortcuts and carries out their actions, which the tray and start
 * requests can use too. setShortcuts drops the old registrations, registers the new texts,
 * collects refusals as conflicts and then updates the tray hints to match. A press runs
 * captureFromHost or collectAction.
 */
#include "app/shortcuts.h"

#include <algorithm>

#include "app/floating_windows.h"
#include "app/main_window.h"
#include "app/tray_state.h"
#include "app/window_catalogue.h"
#include "base/text.h"
#include "capture/capture_commands.h"
#include "shell/accelerator.h"

namespace vk {
namespace {

// Whether the two texts name one key combination: "Control+G" and "Ctrl+G" do, and so
// do texts in different order or case. Registering both would leave the second dead,
// because a press reaches only one of them.
bool sameCombination(const std::string& a, const std::string& b) {
    // Equal texts match before any parsing, so two that can't be parsed still count as one
    // combination.
    if (equalsIgnoringCase(a, b)) {
        return true;
    }
    const auto first = parseAccelerator(a);
    const auto second = parseAccelerator(b);
    return first && second && *first == *second;
}

// Any action other than "capture" is handled as collect. The callback outlives this call, so it
// keeps its own copy of `action`, while `app` is held by reference and must outlive the
// registration.
void registerOne(AppHandle& app, const std::string& action, const std::string& accelerator,
                 std::vector<ShortcutConflict>& conflicts) {
    auto onPress = [&app, action] {
        if (action == "capture") {
            captureFromHost(app, "single");
        } else {
            collectAction(app);
        }
    };
    const std::string description = action == "capture" ? "Capture text" : "Collect session";
    if (auto added = app.platform.shortcuts().addNamed(action, description, accelerator, onPress);
        !added) {
        conflicts.push_back({action, accelerator, added.error()});
    }
}

bool hasConflict(const std::vector<ShortcutConflict>& conflicts, const std::string& action) {
    return std::any_of(conflicts.begin(), conflicts.end(),
                       [&](const ShortcutConflict& c) { return c.action == action; });
}

void setHints(AppHandle& app, std::optional<std::string> capture,
              std::optional<std::string> collect) {
    const auto entries = app.state.get<TrayState>().get();
    if (!entries) {
        return;
    }
    (void)app.platform.tray().setHint(entries->capture, capture);
    (void)app.platform.tray().setHint(entries->collect, collect);
}

}  // namespace

Json toJson(const ShortcutConflict& conflict) {
    return Json{{"action", conflict.action},
                {"accelerator", conflict.accelerator},
                {"reason", conflict.reason}};
}

std::vector<ShortcutConflict> setShortcuts(AppHandle& app, const std::string& capture,
                                           const std::string& collect) {
    // The old pair goes first, so that the new one can't collide with it, for example when the two
    // actions swap combinations.
    app.platform.shortcuts().removeAll();
    std::vector<ShortcutConflict> conflicts;
    // Capture wins a clash: with "Ctrl+G" and "Control+G", capture is registered and collect is
    // only reported as a conflict.
    if (sameCombination(capture, collect)) {
        conflicts.push_back({"collect", collect, "it's already your Capture shortcut"});
        registerOne(app, "capture", capture, conflicts);
        setHints(app, std::nullopt, std::nullopt);
        return conflicts;
    }
    registerOne(app, "capture", capture, conflicts);
    registerOne(app, "collect", collect, conflicts);
    // A refused shortcut gets no hint, so the tray doesn't promise a key that does nothing.
    setHints(app, hasConflict(conflicts, "capture") ? std::nullopt : std::optional(capture),
             hasConflict(conflicts, "collect") ? std::nullopt : std::optional(collect));
    return conflicts;
}

void pauseShortcuts(AppHandle& app) {
    app.platform.shortcuts().removeAll();
}

void captureFromHost(AppHandle& app, const std::string& mode) {
    // The overlayWindow function itself is handed over, because the position, size and picture it
    // needs are not known here. The outcome arrives through the callback, which needs `app` to be
    // still alive.
    startCapture(app, overlayWindow, mode, [&app](const Result<void>& started) {
        if (!started) {
            showErrorInMain(app.platform.windows(), app.events, started.error());
        }
    });
}

void collectAction(AppHandle& app) {
    if (!app.platform.windows().exists("collect")) {
        (void)openCollect(app);
        // A press that had to open the window ends here and sends no event; only a press with the
        // window already open asks for a capture.
        return;
    }
    app.events.emitTo("collect", "collect-shortcut");
}

}  // namespace vk
