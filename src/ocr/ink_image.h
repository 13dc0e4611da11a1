#pragma once
// What the recognition engine reads: every piece of text, whatever its colours, as dark
// ink on white paper, enlarged so that small screen text reaches the size the engine was
// trained on.
#include <cstdint>
#include <vector>

#include "ocr/background_regions.h"

namespace vk {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 0 black ink .. 255 white paper, rows top to bottom
};

// Each pixel's difference from the background it sits on, stretched so that the
// strongest difference on that background is black.
GreyImage inkImage(const BackgroundMap& map);

// `image` enlarged `scale` times (1 or more) with bilinear interpolation.
GreyImage enlarged(const GreyImage& image, int scale);

// The part `area` (in the enlarged picture's pixels, inside it) of `enlarged(image,
// scale)`, made without enlarging the rest: the engine reads one small part at a time,
// and a whole enlarged picture would take `scale` squared times its memory.
GreyImage enlargedPart(const GreyImage& image, int scale, const PixelRect& area);

}  // namespace vk
