#include "capture/display_choice.h"

namespace vk {

const Display& displayUnderPointer(const std::vector<Display>& displays, PhysicalPoint pointer) {
    // Rectangles and pointer are both physical pixels, so a display's scale plays no part:
    // a rectangle widened by it would reach over the display beside it.
    for (const auto& display : displays) {
        const int x = display.position.x;
        const int y = display.position.y;
        if (x <= pointer.x && pointer.x < x + display.size.width && y <= pointer.y &&
            pointer.y < y + display.size.height) {
            return display;
        }
    }
    return displays.front();
}

}  // namespace vk
