#pragma once
// PNG reading and writing through libpng. Any PNG colour type and bit depth decodes to
// 8-bit RGBA; encoding favours speed over size (screenshots are written on every capture).
#include <cstdint>
#include <span>

#include "lib/image.h"
#include "lib/result.h"

namespace vk {

// Pictures larger than this many pixels are refused before any pixel memory is taken.
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 27;

// True when `data` starts with the eight-byte PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> data);

// Errors name the cause, e.g. "not a PNG image" or libpng's own description.
Result<Image> decodePng(std::span<const std::uint8_t> data);

Result<Bytes> encodePng(const Image& image);

}  // namespace vk
