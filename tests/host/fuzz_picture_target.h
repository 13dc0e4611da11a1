#pragma once
// The host's fuzz target for pictures: the bytes of a PNG file read as the recogniser
// reads them (the size from the header, then every pixel) and, for a picture that
// decodes, the first steps of recognition that look at every pixel (the backgrounds and
// the ink image). A clean outcome is a picture or an error with a message; a crash, a
// hang or an empty message is a fault. Used by the replay test and by bench/fuzz.sh.
#include <cstdint>
#include <span>
#include <string>

#include "base/png_codec.h"
#include "ocr/background_regions.h"
#include "ocr/ink_image.h"

namespace vk::testing {

struct PictureOutcome {
    bool decoded = false;
    std::string error;  // the refusal's message when not decoded
};

inline PictureOutcome runPictureTarget(std::span<const std::uint8_t> bytes) {
    if (auto size = readPngSize(bytes); !size) {
        return {false, size.error()};
    }
    auto image = decodePng(bytes);
    if (!image) {
        return {false, image.error()};
    }
    // Recognition's own first steps, on pictures of a size a test can afford.
    if (static_cast<std::uint64_t>(image.value().width) * image.value().height <= 4'000'000) {
        const auto map = mapBackgrounds(image.value());
        (void)inkImage(map);
    }
    return {true, {}};
}

}  // namespace vk::testing
