/*
 * Reads and writes PNG data held in memory through libpng's simplified API. Decoding goes in
 * stages: the signature, the size declared in the header, libpng's own reading of the header, and
 * only then the pixel buffer and the decoding. Encoding first checks that the buffer agrees with
 * the declared size, then asks libpng twice, for the length and for the bytes. The PngImage guard
 * frees libpng's state on every return.
 */
#include "base/png_codec.h"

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
    PngImage() {
        // libpng requires the version to be set and opaque to be null before the first call; a
        // null opaque also makes png_image_free do nothing when no read has begun.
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
    // Holds a pointer to state that png_image_free releases, hence no copying: two copies would
    // free it twice.
    png_image image_{};
};

}  // namespace

bool hasPngSignature(std::span<const std::uint8_t> data) {
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

Result<void> checkPictureSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return fail("the picture is empty");
    }
    // Both sides fit in 32 bits, so the product cannot overflow.
    if (width > UINT32_MAX || height > UINT32_MAX || width * height > kMaxPngPixels) {
        return fail("the picture is too large (" + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels; at most " +
                    std::to_string(kMaxPngPixels / 1'000'000) + " million are read)");
    }
    return {};
}

Result<PngSize> readPngSize(std::span<const std::uint8_t> data) {
    if (!hasPngSignature(data)) {
        return fail("not a PNG image");
    }
    // The header chunk comes first: its length (13), its type, then width and height as
    // big-endian 32-bit numbers.
    constexpr std::array<std::uint8_t, 8> kHeaderChunk = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The signature test has already shown that at least 8 bytes exist, so this subspan is valid.
    // The length test below must stay ahead of std::equal, which reads 8 bytes of the chunk.
    const auto chunk = data.subspan(kPngSignature.size());
    if (data.size() < kPngHeaderBytes ||
        !std::equal(kHeaderChunk.begin(), kHeaderChunk.end(), chunk.begin())) {
        return fail("the PNG image has no header");
    }
    // Bytes 00 00 07 80 give 7 * 256 + 128 = 1920. Each byte is widened to 32 unsigned bits first,
    // so shifting by 24 cannot run into a sign bit.
    const auto number = [](std::span<const std::uint8_t> at) {
        return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
               std::uint32_t{at[3]};
    };
    // Offsets 8 and 12 skip the chunk's length and type; in the file these are bytes 16 to 19 and
    // 20 to 23, which is why 24 bytes are enough.
    const PngSize size{number(chunk.subspan(8, 4)), number(chunk.subspan(12, 4))};
    if (auto fits = checkPictureSize(size.width, size.height); !fits) {
        return fail(fits.error());
    }
    return size;
}

Result<Image> decodePng(std::span<const std::uint8_t> data) {
    // The size is checked from the header before libpng sees the file, so a small file
    // that declares a huge picture costs nothing.
    if (auto size = readPngSize(data); !size) {
        return fail(size.error());
    }
    PngImage png;
    if (!png_image_begin_read_from_memory(png.get(), data.data(), data.size())) {
        return fail("cannot read the PNG image: " + png.error());
    }
    // The buffer below is sized from libpng's figures, so those are checked too, not just the ones
    // parsed here.
    if (auto fits = checkPictureSize((*png).width, (*png).height); !fits) {
        return fail(fits.error());
    }
    // Sixteen-bit images without colour-space information are screenshots and scans
    // like any other: treat their samples as sRGB rather than linear light.
    (*png).flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    (*png).format = PNG_FORMAT_RGBA;

    Image image;
    image.width = (*png).width;
    image.height = (*png).height;
    // PNG_IMAGE_SIZE depends on the format as well as the sides, so the format has to be set
    // first. A 1920 x 1080 picture takes 1920 * 1080 * 4 = 8,294,400 bytes.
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
    // libpng gets only a pointer and a stride, so a shorter buffer would be read past its end. A 2
    // x 3 image must hold exactly 24 bytes.
    if (image.rgba.size() != image.stride() * image.height) {
        return fail("the image's pixel buffer does not match its size");
    }
    // The stride is passed to libpng as a signed 32-bit number, and the cast below relies on this
    // check.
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
    // With a null buffer libpng writes nothing out and stores the needed length in size.
    if (!png_image_write_to_memory(png.get(), nullptr, &size, 0, image.rgba.data(), stride,
                                   nullptr)) {
        return fail("cannot encode the PNG image: " + png.error());
    }
    Bytes out(size);
    if (!png_image_write_to_memory(png.get(), out.data(), &size, 0, image.rgba.data(), stride,
                                   nullptr)) {
        return fail("cannot encode the PNG image: " + png.error());
    }
    // The second call sets size to the bytes actually written, so the result is cut to that.
    out.resize(size);
    return out;
}

}  // namespace vk
