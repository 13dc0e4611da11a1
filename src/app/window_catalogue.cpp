#include "app/window_catalogue.h"

namespace vk {

WindowSpec engineWindow() {
    WindowSpec def;
    def.label = "engine";
    def.page = "index.html#/engine";
    def.title = "Vellumkite engine";
    def.visible = false;
    def.takesFocus = false;
    def.skipTaskbar = true;
    return def;
}

WindowSpec mainWindow(const std::string& route) {
    WindowSpec def;
    def.label = "main";
    def.page = "index.html#/main/" + route;
    def.title = "Vellumkite";
    def.size = LogicalSize{1000, 680};
    def.minSize = LogicalSize{760, 520};
    return def;
}

}  // namespace vk
