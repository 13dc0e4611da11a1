/*
 * Works out which part of one whole-desktop picture belongs to each display and cuts it out. Every
 * display is first turned into a logical rectangle, the bounding box of these is matched against
 * the picture's size, and the resulting factor carries each rectangle into picture pixels.
 * Splitting relies on the rectangles coming back in the order of the display list, since it pairs
 * both by index. Parts that the picture magnified a whole number of times are averaged down to the
 * display's own size.
 */
#include "capture/desktop_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vk {
namespace {

struct LogicalRect {
    double x0, y0, x1, y1;
};

// A scale of zero or below counts as 1, so the division is always defined. A 3840 x 2160 display
// at scale 2 becomes 1920 x 1080.
LogicalRect logicalRect(const Display& display) {
    const double s = display.scale > 0 ? display.scale : 1;
    return {display.position.x / s, display.position.y / s,
            (display.position.x + display.size.width) / s,
            (display.position.y + display.size.height) / s};
}

// Clamps to 0..limit before the cast, because converting a double outside the target's range is
// undefined. The negated test also sends NaN to 0.
std::uint32_t toPixel(double value, std::uint32_t limit) {
    const double rounded = std::round(value);
    if (!(rounded > 0)) {
        return 0;
    }
    return rounded >= limit ? limit : static_cast<std::uint32_t>(rounded);
}

std::string sizeText(double w, double h) {
    return std::to_string(static_cast<long long>(std::lround(w))) + " x " +
           std::to_string(static_cast<long long>(std::lround(h)));
}

// The part shrunk to `width` x `height` when it holds a whole number of its pixels in each
// of theirs, each pixel the mean of the block it covers; otherwise the part as it is.
Image atDisplayResolution(Image part, int width, int height) {
    // The size checks come first, as they keep the remainders from dividing by zero.
    if (width <= 0 || height <= 0 || part.width % static_cast<std::uint32_t>(width) != 0 ||
        part.height % static_cast<std::uint32_t>(height) != 0) {
        return part;
    }
    const std::uint32_t kx = part.width / static_cast<std::uint32_t>(width);
    const std::uint32_t ky = part.height / static_cast<std::uint32_t>(height);
    // Blocks must be square and larger than one pixel; a factor of 1 means the part already has
    // the display's size.
    if (kx != ky || kx <= 1) {
        return part;
    }
    const std::uint32_t k = kx;
    Image shrunk;
    shrunk.width = static_cast<std::uint32_t>(width);
    shrunk.height = static_cast<std::uint32_t>(height);
    shrunk.rgba.resize(shrunk.stride() * shrunk.height);
    const std::uint32_t area = k * k;
    for (std::uint32_t y = 0; y < shrunk.height; ++y) {
        for (std::uint32_t x = 0; x < shrunk.width; ++x) {
            std::uint32_t sum[Image::kChannels] = {0, 0, 0, 0};
            for (std::uint32_t dy = 0; dy < k; ++dy) {
                const std::uint8_t* row = &part.rgba[(y * k + dy) * part.stride() +
                                                     std::size_t{x} * k * Image::kChannels];
                // Walks the bytes of one block row; the remainder picks the channel, so the four
                // sums build up side by side.
                for (std::uint32_t dx = 0; dx < k * Image::kChannels; ++dx) {
                    sum[dx % Image::kChannels] += row[dx];
                }
            }
            std::uint8_t* out =
                &shrunk.rgba[y * shrunk.stride() + std::size_t{x} * Image::kChannels];
            for (std::size_t c = 0; c < Image::kChannels; ++c) {
                // Adding half the area rounds to nearest: values 10, 11, 11, 11 sum to 43, and (43
                // + 2) / 4 gives 11 where plain division would give 10.
                out[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
            }
        }
    }
    return shrunk;
}

}  // namespace

// With a 3840 x 2160 display of scale 2 at 0,0 and a 1920 x 1080 one of scale 1 at 1920,0, the box
// is 3840 x 1080 logical. A 7680 x 2160 picture gives factor 2 both ways and the rectangles
// 0..3840 and 3840..7680.
Result<std::vector<PixelRect>> displaysInDesktopPicture(std::uint32_t width, std::uint32_t height,
                                                        const std::vector<Display>& displays) {
    if (displays.empty()) {
        return fail("No display found");
    }
    if (width == 0 || height == 0) {
        return fail("the desktop's picture is empty");
    }
    // Starts inside out, so the first display replaces all four edges.
    LogicalRect box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const auto& display : displays) {
        if (display.size.width <= 0 || display.size.height <= 0) {
            return fail("display " + display.name + " has no area");
        }
        const LogicalRect r = logicalRect(display);
        box = {std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1),
               std::max(box.y1, r.y1)};
    }
    const double boxWidth = box.x1 - box.x0;
    const double boxHeight = box.y1 - box.y0;
    const double fx = width / boxWidth;
    const double fy = height / boxHeight;
    // One factor for both directions, up to the rounding of a fractional scale to whole
    // pixels on either side.
    const double tolerance = 1.5 / std::min(boxWidth, boxHeight) + 0.002;
    // The difference is relative to the larger factor. For a 1920 x 1080 layout the tolerance is
    // about 0.0034: a 2880 x 1620 picture passes, while 2880 x 1700 (1.5 against 1.574) fails.
    if (std::abs(fx - fy) > tolerance * std::max(fx, fy)) {
        return fail("the desktop's picture (" + sizeText(width, height) +
                    " pixels) does not match the layout of the displays (" +
                    sizeText(boxWidth, boxHeight) + ")");
    }
    std::vector<PixelRect> rects;
    rects.reserve(displays.size());
    for (const auto& display : displays) {
        const LogicalRect r = logicalRect(display);
        // Both edges are rounded, so neighbouring displays share their border without a gap.
        const std::uint32_t x0 = toPixel((r.x0 - box.x0) * fx, width);
        const std::uint32_t y0 = toPixel((r.y0 - box.y0) * fy, height);
        const std::uint32_t x1 = toPixel((r.x1 - box.x0) * fx, width);
        const std::uint32_t y1 = toPixel((r.y1 - box.y0) * fy, height);
        // The subtractions cannot wrap, since rounding and clamping keep the order of the edges.
        // They can give 0 for a very narrow display, which the split refuses.
        rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return rects;
}

Result<std::vector<Image>> splitDesktopPicture(const Image& picture,
                                               const std::vector<Display>& displays) {
    auto rects = displaysInDesktopPicture(picture.width, picture.height, displays);
    if (!rects) {
        return Error{rects.error()};
    }
    std::vector<Image> parts;
    parts.reserve(rects.value().size());
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const PixelRect& rect = rects.value()[i];
        if (rect.w == 0 || rect.h == 0) {
            return fail("a display lies outside the desktop's picture");
        }
        // The picture's resolution is that of the densest display; a display of a smaller
        // scale is pictured magnified, and its text read at that size would not be the text
        // the display shows.
        parts.push_back(atDisplayResolution(cropImage(picture, rect), displays[i].size.width,
                                            displays[i].size.height));
    }
    return parts;
}

}  // namespace vk
