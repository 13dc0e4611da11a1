#pragma once
// PNG reading and writing through libpng. Any PNG colour type and bit depth decodes to
// 8-bit RGBA; encoding favours speed over size (screenshots are written on every capture).
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/image.h"
#include "base/result.h"

namespace vk {

// The largest picture that is decoded: more than one 8K display (33 million pixels) or a
// page rendered for reading. The pixel memory of every later step grows with it, so a
// larger one is refused from its header, before any pixel is decoded.
inline constexpr std::uint64_t kMaxPngPixels = 40'000'000;

// The longest PNG file a picture within that limit needs, with room to spare: 16-bit RGBA
// samples stored without compression take 8 bytes a pixel, plus a filter byte a row and
// the chunks around them.
inline constexpr std::uint64_t kMaxPngFileBytes = 9 * kMaxPngPixels + (std::uint64_t{64} << 20);

// Fails with "the picture is too large (W x H pixels; at most 40 million are read)" over
// kMaxPngPixels, and with "the picture is empty" when either side is 0.
Result<void> checkPictureSize(std::uint64_t width, std::uint64_t height);

// The signature and the header chunk, which every PNG file starts with.
inline constexpr std::size_t kPngHeaderBytes = 24;

// True when `data` starts with the eight-byte PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> data);

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size the header at the start of `data` declares (its first kPngHeaderBytes bytes
// suffice), checked with checkPictureSize. Errors name the cause: "not a PNG image", a
// missing header, or the size.
Result<PngSize> readPngSize(std::span<const std::uint8_t> data);

// Errors name the cause, e.g. "not a PNG image" or libpng's own description.
Result<Image> decodePng(std::span<const std::uint8_t> data);

Result<Bytes> encodePng(const Image& image);

}  // namespace vk
