#pragma once
// Where the result panel goes: beside the selection, inside the overlay's display.
#include <optional>

#include "shell/displays.h"
#include "shell/window_system.h"

namespace vk {

struct Selection {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// `overlay` is the overlay window's geometry when one is open. Logical pixels.
LogicalPoint panelPosition(const std::optional<WindowGeometry>& overlay,
                           const Selection& selection);

// Near the top right of the primary display; (100, 80) when the system names none.
LogicalPoint topRightPosition(const std::optional<Display>& primary, double windowWidth);

}  // namespace vk
