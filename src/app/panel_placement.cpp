/*
 * Computes window positions in logical pixels by dividing physical geometry by the display's
 * scale; a scale of zero or less counts as 1. Nothing is opened or moved here.
 */
#include "app/panel_placement.h"

#include <algorithm>

#include "app/window_catalogue.h"
#include "shell/displays.h"

namespace vk {

LogicalPoint panelPosition(const std::optional<WindowGeometry>& overlay,
                           const Selection& selection) {
    constexpr double kGap = 16;
    const double panelWidth = kPanelSize.width;
    const double panelHeight = kPanelSize.height;

    double ox = 0;
    double oy = 0;
    double areaWidth = 1440;
    double lowestTop = 344;
    if (overlay) {
        const double s = overlay->scale > 0 ? overlay->scale : 1;
        ox = overlay->outerPosition.x / s;
        oy = overlay->outerPosition.y / s;
        areaWidth = overlay->size.width / s;
        // Lowest top edge that keeps the gap below the panel, but never above the gap at the top.
        lowestTop = std::max(overlay->size.height / s - panelHeight - kGap, kGap);
    }

    double px = 0;
    const double right = selection.x + selection.w + kGap;
    // Tries the right side, then the left, then the area's right edge, which may cover the
    // selection.
    if (areaWidth - kGap >= right + panelWidth) {
        px = right;
    } else if (const double left = selection.x - panelWidth - kGap; left >= kGap) {
        px = left;
    } else {
        px = std::max(areaWidth - panelWidth - kGap, kGap);
    }
    const double py = std::min(std::max(selection.y, kGap), lowestTop);
    return LogicalPoint{ox + px, oy + py};
}

LogicalPoint topRightPosition(const std::optional<Display>& primary, double windowWidth) {
    if (!primary) {
        return LogicalPoint{100, 80};
    }
    // At scale 2 a display 2880 wide at the origin is 1440 logical; a 400-wide window goes to
    // (1016, 48).
    const double s = primary->scale > 0 ? primary->scale : 1;
    const double dx = primary->position.x / s;
    const double dy = primary->position.y / s;
    const double dw = primary->size.width / s;
    return LogicalPoint{dx + dw - windowWidth - 24, dy + 48};
}

}  // namespace vk
