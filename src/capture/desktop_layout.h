#pragma once
// Where each display lies in one picture of the whole desktop. A desktop's screenshot
// service pictures every display together in the desktop's layout, whose units are the
// displays' logical pixels, at one resolution for the whole picture (commonly that of the
// display with the largest scale, so no display loses detail). Each display's part is cut
// from it and brought back to the display's own pixels where the picture magnified it a
// whole number of times.
#include <vector>

#include "base/image.h"
#include "base/result.h"
#include "capture/region.h"
#include "shell/displays.h"

namespace vk {

// Each display's rectangle in a width x height picture of the desktop, in the order given.
// The layout is the displays' rectangles in logical pixels (their physical position and
// size divided by their scale); the picture must show that layout's bounding box at one
// factor horizontally and vertically. Fails when the list is empty, a display has no
// area, or the picture's shape does not match the layout.
Result<std::vector<PixelRect>> displaysInDesktopPicture(std::uint32_t width, std::uint32_t height,
                                                        const std::vector<Display>& displays);

// The picture cut into one image per display (see above), each at its display's size in
// pixels when the picture holds it at a whole multiple of that size, as it does for a
// display of a smaller scale than the densest one.
Result<std::vector<Image>> splitDesktopPicture(const Image& picture,
                                               const std::vector<Display>& displays);

}  // namespace vk
