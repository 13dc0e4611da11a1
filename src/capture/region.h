#pragma once
// Turning the rectangle dragged on the overlay page into pixels of the held screenshot.
#include <cstdint>
#include <optional>

#include "base/image.h"
#include "base/result.h"

namespace vk {

struct PageRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

struct PixelRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
};

// Scales by screenshot width / viewWidth, rounds half away from zero, clamps and clips.
// Fails with "The selection is too small" under 4 pixels either way.
Result<PixelRect> regionInPixels(const PageRect& selection, double viewWidth, std::uint32_t width,
                                 std::uint32_t height);

// Copies the rectangle out of `image`; `rect` must lie inside it.
Image cropImage(const Image& image, const PixelRect& rect);

}  // namespace vk
