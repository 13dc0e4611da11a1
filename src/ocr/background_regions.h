#pragma once
// The backgrounds of a screen picture. Screens are made of flat areas (pages, bars,
// sidebars, buttons, table rows) with text drawn on them in any colour, light or dark.
// Finding those flat areas tells, for every pixel, which background it sits on and what
// colour that background is, which is what the recogniser needs to turn every kind of
// text into dark ink on white paper and to keep side-by-side panels apart.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/image.h"

namespace vk {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// Pixel bounds, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // The smallest rectangle holding both.
    PixelRect united(const PixelRect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // True when `inner` lies inside this rectangle without touching any of its edges.
    bool strictlyContains(const PixelRect& inner) const {
        return left < inner.left && top < inner.top && right > inner.right && bottom > inner.bottom;
    }
};

struct BackgroundRegion {
    PixelRect bounds;           // of the region's own flat pixels
    std::uint8_t contrast = 0;  // the strongest difference of a pixel drawn on it, at least 1
};

struct BackgroundMap {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;             // the picture, composed over white
    std::vector<std::int32_t> regionOf;  // per pixel: the nearest background region
    std::vector<Rgb> backgroundOf;       // per pixel: that background's colour right there
    std::vector<BackgroundRegion> regions;

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

// Neighbouring pixels whose channels differ by no more than this belong to the same flat
// area; it absorbs gentle gradients but not the edge of a glyph.
inline constexpr int kFlatTolerance = 3;

// The largest difference between two colours over the three channels.
int colourDistance(Rgb a, Rgb b);

// Maps the backgrounds of `image` (any size, transparency composed over white). A picture
// without any flat area (a photograph) gets one region: white paper under everything.
BackgroundMap mapBackgrounds(const Image& image);

}  // namespace vk
