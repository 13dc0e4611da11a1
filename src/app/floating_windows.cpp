/*
 * Opens the panel, collect and documents windows. Collect and documents are kept: an open one is
 * raised, and a new one is placed from the primary display. The panel is replaced each time, in a
 * fixed order: the overlay's geometry is read while it still exists, and the overlays close last.
 */
#include "app/floating_windows.h"

#include "app/window_catalogue.h"
#include "capture/capture_commands.h"

namespace vk {
namespace {

Result<void> bringToFront(WindowSystem& windows, const std::string& label) {
    if (auto shown = windows.show(label); !shown) {
        return shown;
    }
    return windows.focus(label);
}

// An open window keeps its place, since `make` runs only for a new one. `width` must equal the
// width in the spec that `make` returns, or the position is worked out for another size.
Result<void> openNearTopRight(AppHandle& app, const std::string& label, double width,
                              WindowSpec (*make)(LogicalPoint)) {
    WindowSystem& windows = app.platform.windows();
    if (windows.exists(label)) {
        return bringToFront(windows, label);
    }
    auto primary = app.platform.displays().primary();
    if (!primary) {
        return Error{primary.error()};
    }
    return windows.create(make(topRightPosition(primary.value(), width)));
}

}  // namespace

Result<void> showPanel(AppHandle& app, long long captureId, const Selection& selection,
                       const std::string& overlayWindow) {
    WindowSystem& windows = app.platform.windows();
    std::optional<WindowGeometry> overlay;
    if (windows.exists(overlayWindow)) {
        // A failed read is not an error: panelPosition then gets no overlay geometry.
        if (auto geometry = windows.geometry(overlayWindow)) {
            overlay = geometry.value();
        }
    }
    const LogicalPoint position = panelPosition(overlay, selection);
    // Old and new panel share one label, so the old one goes first.
    windows.close("panel");
    // The windows hidden for the capture come back first, so the new panel is the one on
    // top, with the keyboard.
    showWindowsHiddenForCapture(app);
    if (auto created = windows.create(panelWindow(captureId, position)); !created) {
        return created;
    }
    (void)windows.focus("panel");
    closeOverlays(windows);
    return {};
}

Result<void> openCollect(AppHandle& app) {
    return openNearTopRight(app, "collect", kCollectWidth, collectWindow);
}

Result<void> openDocuments(AppHandle& app) {
    return openNearTopRight(app, "documents", kDocumentsWidth, documentsWindow);
}

}  // namespace vk
