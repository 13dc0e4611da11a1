/*
 * Builds window specs as plain values; nothing is opened here. Other code finds a window by its
 * label, and the address after # picks the page, so both must agree with the code that uses them.
 * The floating windows start from one shared base, and some then override parts of it.
 */
#include "app/window_catalogue.h"

namespace vk {
namespace {

// Frameless windows that float above others and stay out of the taskbar.
WindowSpec floating(std::string label, std::string page, std::string title) {
    WindowSpec def;
    def.label = std::move(label);
    def.page = std::move(page);
    def.title = std::move(title);
    def.decorated = false;
    def.resizable = false;
    def.alwaysOnTop = true;
    def.skipTaskbar = true;
    def.transparent = true;
    return def;
}

}  // namespace

WindowSpec engineWindow() {
    WindowSpec def;
    def.label = "engine";
    def.page = "index.html#/engine";
    def.title = "Vellumkite engine";
    // The window stays out of sight: it is hidden, takes no focus and has no taskbar entry.
    def.visible = false;
    def.takesFocus = false;
    def.skipTaskbar = true;
    return def;
}

WindowSpec readerWindow() {
    WindowSpec def;
    def.label = "reader";
    def.page = "index.html#/reader";
    def.title = "Vellumkite reader";
    def.visible = false;
    def.takesFocus = false;
    def.skipTaskbar = true;
    return def;
}

WindowSpec mainWindow(const std::string& route) {
    WindowSpec def;
    def.label = "main";
    // The route is added as it stands and may carry a query, so the caller encodes any free text:
    // "timeline?error=x" gives "index.html#/main/timeline?error=x".
    def.page = "index.html#/main/" + route;
    def.title = "Vellumkite";
    def.size = LogicalSize{1000, 680};
    def.minSize = LogicalSize{760, 520};
    return def;
}

WindowSpec overlayWindow(const std::string& mode, LogicalPoint position, LogicalSize size,
                         std::shared_ptr<const Image> picture) {
    WindowSpec def = floating("overlay", "index.html#/overlay?mode=" + mode, "Vellumkite capture");
    // Overrides the transparent base, since the backdrop set below gives this window its own
    // picture.
    def.transparent = false;
    def.grabsKeyboard = true;
    def.position = position;
    def.size = size;
    // The window shows the dimmed frozen picture the moment it appears; the page, once it
    // has the picture too, draws the same over it.
    def.backdrop = Backdrop{std::move(picture), kOverlayDim};
    return def;
}

// The capture's id is part of the address, so id 42 opens "index.html#/panel?id=42" and another
// capture needs a new spec.
WindowSpec panelWindow(long long captureId, LogicalPoint position) {
    WindowSpec def =
        floating("panel", "index.html#/panel?id=" + std::to_string(captureId), "Vellumkite result");
    def.size = kPanelSize;
    def.position = position;
    return def;
}

WindowSpec collectWindow(LogicalPoint position) {
    WindowSpec def = floating("collect", "index.html#/collect", "Vellumkite Collect");
    // openCollect passes the same constant when it works out the position, which keeps size and
    // place in step.
    def.size = LogicalSize{kCollectWidth, 500};
    def.position = position;
    return def;
}

WindowSpec documentsWindow(LogicalPoint position) {
    WindowSpec def = floating("documents", "index.html#/documents", "Vellumkite Documents");
    def.size = LogicalSize{kDocumentsWidth, 580};
    def.position = position;
    // Unlike the other floating windows, this one can go behind others.
    def.alwaysOnTop = false;
    def.fileDropToPage = true;
    return def;
}

}  // namespace vk
