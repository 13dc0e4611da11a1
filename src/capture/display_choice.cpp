/*
 * Tests the pointer against each display in list order, leaving out the right and bottom edges so
 * that a point on the border of two unscaled neighbours belongs to just one.
 */
#include "capture/display_choice.h"

namespace vk {

const Display& displayUnderPointer(const std::vector<Display>& displays, PhysicalPoint pointer) {
    for (const auto& display : displays) {
        const double x = display.position.x;
        const double y = display.position.y;
        const double w = display.size.width;
        const double h = display.size.height;
        const double s = display.scale;
        const double px = pointer.x;
        const double py = pointer.y;
        const bool inside = x <= px && px < x + w && y <= py && py < y + h;
        // A display at x 0, 1920 wide with scale 1.5, also matches up to x 2880 here; where such
        // rectangles overlap, the earlier display wins.
        const bool insideScaled = x <= px && px < x + w * s && y <= py && py < y + h * s;
        if (inside || insideScaled) {
            return display;
        }
    }
    return displays.front();
}

}  // namespace vk
