#include "app/window_catalogue.h"

namespace vk {

WindowSpec engineWindow() {
    WindowSpec spec;
    spec.label = "engine";
    spec.page = "index.html#/engine";
    spec.title = "Vellumkite engine";
    spec.visible = false;
    spec.takesFocus = false;
    spec.skipTaskbar = true;
    return spec;
}

WindowSpec mainWindow(const std::string& route) {
    WindowSpec spec;
    spec.label = "main";
    spec.page = "index.html#/main/" + route;
    spec.title = "Vellumkite";
    spec.size = LogicalSize{1000, 680};
    spec.minSize = LogicalSize{760, 520};
    return spec;
}

}  // namespace vk
