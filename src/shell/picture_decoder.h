#pragma once
// Decoding picture files (PNG and JPEG) into upright pixels: the system's image library
// does it, so each backend supplies its own.
#include <cstdint>
#include <span>

#include "base/image.h"
#include "base/result.h"

namespace vk {

class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;

    // The picture in `data` as RGBA pixels, turned as its EXIF orientation says. A picture
    // with more than `maxPixels` pixels is refused from its declared size, before its pixels
    // are decoded. Errors are the decoder's own reason ("Unrecognized image file format",
    // "the picture is too large (...)").
    virtual Result<Image> decode(std::span<const std::uint8_t> data,
                                 std::uint64_t maxPixels) const = 0;
};

}  // namespace vk
