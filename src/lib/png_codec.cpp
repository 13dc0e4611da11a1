/*
 * Converts between PNG bytes and RGBA pixels in memory with libpng's simplified API. Decoding
 * checks the signature, reads the header, applies the pixel limit and only then allocates and
 * fills the buffer. Encoding validates the image, asks libpng for the output size and then writes.
 * Both hold their libpng state in a `PngImage`, and failures come back as text.
 */
#include "lib/png_codec.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace vk {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47,
                                                       0x0D, 0x0A, 0x1A, 0x0A};

// Releases libpng's state for a simplified-API image on every path out.
class PngImage {
  public:
    // libpng wants the version set and `opaque` null before the first call; with `opaque` null,
    // freeing does nothing.
    PngImage() {
        image_.version = PNG_IMAGE_VERSION;
        image_.opaque = nullptr;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image* get() { return &image_; }
    png_image& operator*() { return image_; }

    std::string error() const {
        return image_.message[0] != '\0' ? std::string(image_.message) : "unknown libpng error";
    }

  private:
    png_image image_{};
};

}  // namespace

bool hasPngSignature(std::span<const std::uint8_t> data) {
    // The size test comes first so that std::equal cannot read past the end of short input.
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

Result<Image> decodePng(std::span<const std::uint8_t> data) {
    if (!hasPngSignature(data)) {
        return fail("not a PNG image");
    }
    PngImage png;
    if (!png_image_begin_read_from_memory(png.get(), data.data(), data.size())) {
        return fail("cannot read the PNG image: " + png.error());
    }
    // Widened to 64 bits before multiplying, since two 32-bit sides can overflow 32 bits.
    const std::uint64_t pixels = std::uint64_t{(*png).width} * (*png).height;
    // 16384 x 8192 is exactly 2^27 pixels and passes; one more row is refused. At four bytes a
    // pixel the buffer is at most 2^29 bytes, so the later 32-bit stride cast fits.
    if (pixels == 0 || pixels > kMaxPngPixels) {
        return fail("the PNG image is too large (" + std::to_string((*png).width) + " x " +
                    std::to_string((*png).height) + " pixels)");
    }
    // Sixteen-bit images without colour-space information are screenshots and scans
    // like any other: treat their samples as sRGB rather than linear light.
    (*png).flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    (*png).format = PNG_FORMAT_RGBA;

    Image image;
    image.width = (*png).width;
    image.height = (*png).height;
    // The size macro depends on `format`, which must be set before this.
    image.rgba.resize(PNG_IMAGE_SIZE(*png));
    if (!png_image_finish_read(png.get(), nullptr, image.rgba.data(),
                               static_cast<png_int_32>(image.stride()), nullptr)) {
        return fail("cannot decode the PNG image: " + png.error());
    }
    return image;
}

Result<Bytes> encodePng(const Image& image) {
    if (image.width == 0 || image.height == 0) {
        return fail("cannot encode an empty image");
    }
    // libpng gets only a pointer and a stride, so a shorter buffer would be read past its end.
    if (image.rgba.size() != image.stride() * image.height) {
        return fail("the image's pixel buffer does not match its size");
    }
    if (image.stride() > static_cast<std::size_t>(INT32_MAX)) {
        return fail("the image is too wide to encode");
    }
    PngImage png;
    (*png).width = image.width;
    (*png).height = image.height;
    (*png).format = PNG_FORMAT_RGBA;
    (*png).flags = PNG_IMAGE_FLAG_FAST;

    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(image.stride());
    // With a null buffer libpng only computes the size the output needs.
    if (!png_image_write_to_memory(png.get(), nullptr, &size, 0, image.rgba.data(), stride,
                                   nullptr)) {
        return fail("cannot encode the PNG image: " + png.error());
    }
    Bytes out(size);
    if (!png_image_write_to_memory(png.get(), out.data(), &size, 0, image.rgba.data(), stride,
                                   nullptr)) {
        return fail("cannot encode the PNG image: " + png.error());
    }
    // The second call stores the number of bytes written in `size`.
    out.resize(size);
    return out;
}

}  // namespace vk
