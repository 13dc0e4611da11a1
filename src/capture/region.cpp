/*
 * Maps a page rectangle to screenshot pixels, then copies that part of the picture row by row. One
 * scale, taken from the widths, serves both axes. The clipping in the first step provides the
 * in-bounds rectangle that the copying relies on.
 */
#include "capture/region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vk {
namespace {

std::uint32_t toPixels(double pageValue, double scale) {
    const double scaled = std::round(pageValue * scale);  // halves away from zero
    // NaN, negative and huge values are caught before the cast, because converting a double
    // outside the target's range is undefined.
    if (std::isnan(scaled) || scaled <= 0) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return scaled >= kMax ? std::numeric_limits<std::uint32_t>::max()
                          : static_cast<std::uint32_t>(scaled);
}

}  // namespace

Result<PixelRect> regionInPixels(const PageRect& selection, double viewWidth, std::uint32_t width,
                                 std::uint32_t height) {
    // A 1920 pixel wide screenshot shown 1280 wide gives 1.5, so a page x of 101 becomes 151.5 and
    // rounds to 152.
    const double scale = static_cast<double>(width) / viewWidth;
    PixelRect rect{toPixels(selection.x, scale), toPixels(selection.y, scale),
                   toPixels(selection.w, scale), toPixels(selection.h, scale)};
    // The corner is clamped first so that the unsigned subtractions below can't wrap. On a 1920
    // wide picture, x 1900 with w 100 leaves w 20.
    rect.x = std::min(rect.x, width);
    rect.y = std::min(rect.y, height);
    rect.w = std::min(rect.w, width - rect.x);
    rect.h = std::min(rect.h, height - rect.y);
    if (rect.w < 4 || rect.h < 4) {
        return fail("The selection is too small");
    }
    return rect;
}

Image cropImage(const Image& image, const PixelRect& rect) {
    Image cut;
    cut.width = rect.w;
    cut.height = rect.h;
    cut.rgba.resize(cut.stride() * cut.height);
    for (std::uint32_t row = 0; row < rect.h; ++row) {
        const std::size_t from =
            (std::size_t{rect.y} + row) * image.stride() + std::size_t{rect.x} * Image::kChannels;
        std::memcpy(cut.rgba.data() + row * cut.stride(), image.rgba.data() + from, cut.stride());
    }
    return cut;
}

}  // namespace vk
