/*
 * Turns a background map into the grey picture the engine reads, and enlarges such pictures by
 * bilinear interpolation. The ink picture scales each pixel's distance from its background by the
 * contrast of the region it belongs to, so dark-on-light and light-on-dark text both come out
 * dark. Whole-picture enlargement is the partial one asked for the full area, so both give
 * identical pixels.
 */
#include "ocr/ink_image.h"

#include <algorithm>
#include <cmath>

namespace vk {
namespace {

// A background whose strongest difference is below this holds no text worth stretching:
// its faint noise stays faint.
constexpr int kMinimumContrast = 48;

}  // namespace

GreyImage inkImage(const BackgroundMap& map) {
    GreyImage ink{map.width, map.height, std::vector<std::uint8_t>(map.pixels.size(), 255)};
    for (std::size_t i = 0; i < map.pixels.size(); ++i) {
        const auto& region = map.regions[static_cast<std::size_t>(map.regionOf[i])];
        // The floor also keeps the divisor below from being zero on a perfectly flat region.
        const int contrast = std::max<int>(region.contrast, kMinimumContrast);
        const int distance = colourDistance(map.pixels[i], map.backgroundOf[i]);
        // Adding half the contrast rounds to nearest. With contrast 48 and distance 12, (3060 +
        // 24) / 48 gives 64, so the pixel becomes 191; distances beyond the contrast are capped at
        // 255, pure black.
        const int stretched = std::min(255, (distance * 255 + contrast / 2) / contrast);
        ink.pixels[i] = static_cast<std::uint8_t>(255 - stretched);
    }
    return ink;
}

GreyImage enlarged(const GreyImage& source, int scale) {
    if (scale <= 1) {
        return source;
    }
    return enlargedPart(source, scale,
                        PixelRect{0, 0, source.width * scale, source.height * scale});
}

GreyImage enlargedPart(const GreyImage& source, int scale, const PixelRect& area) {
    scale = std::max(scale, 1);
    GreyImage out{area.width(), area.height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Source sample positions for each output column, shared by every row.
    std::vector<int> x0(static_cast<std::size_t>(out.width));
    std::vector<int> fx(static_cast<std::size_t>(out.width));  // weight of x0 + 1, in 1/256
    const auto position = [scale](int o, int limit, int& base, int& fraction) {
        // Pixel centres are matched, not corners. At scale 2, output 1 maps to 0.25, giving base 0
        // and fraction 64; output 0 would map to -0.25 and is clamped to the edge.
        const double s = std::clamp((o + 0.5) / scale - 0.5, 0.0, static_cast<double>(limit - 1));
        base = std::min(static_cast<int>(s), limit - 1);
        fraction = static_cast<int>(std::lround((s - base) * 256));
    };
    for (int x = 0; x < out.width; ++x) {
        // Adding the area's offset keeps positions relative to the full enlarged picture, so
        // neighbouring parts join without a seam.
        position(area.left + x, source.width, x0[static_cast<std::size_t>(x)],
                 fx[static_cast<std::size_t>(x)]);
    }
    const auto at = [&source](int x, int y) {
        return int{
            source.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                          static_cast<std::size_t>(x)]};
    };
    for (int y = 0; y < out.height; ++y) {
        int y0 = 0;
        int fy = 0;
        position(area.top + y, source.height, y0, fy);
        const int y1 = std::min(y0 + 1, source.height - 1);
        std::uint8_t* row =
            &out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)];
        for (int x = 0; x < out.width; ++x) {
            const int left = x0[static_cast<std::size_t>(x)];
            // On the last column the neighbour is the pixel itself, which avoids reading past the
            // row.
            const int right = std::min(left + 1, source.width - 1);
            const int wx = fx[static_cast<std::size_t>(x)];
            const int top = at(left, y0) * (256 - wx) + at(right, y0) * wx;
            const int bottom = at(left, y1) * (256 - wx) + at(right, y1) * wx;
            // Both weight pairs sum to 256, so the total is scaled by 65536; adding 1 << 15 rounds
            // it. All-white input gives exactly 255, so the result fits a byte.
            const int value = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
            row[x] = static_cast<std::uint8_t>(value);
        }
    }
    return out;
}

}  // namespace vk
