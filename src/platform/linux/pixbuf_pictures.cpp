#include "platform/linux/pixbuf_pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/png_codec.h"
#include "platform/linux/gobject_ptr.h"

namespace vk::gtk {
namespace {

// Fed in slices so that the declared size is known, and a picture too large refused,
// before most of the file is decoded.
constexpr std::size_t kSlice = 64 * 1024;

struct SizeCheck {
    std::uint64_t maxPixels = 0;
    std::string refusal;  // set when the declared size is refused
};

void onSizePrepared(GdkPixbufLoader*, gint width, gint height, gpointer data) {
    auto* check = static_cast<SizeCheck*>(data);
    const auto pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    if (pixels > check->maxPixels || width <= 0 || height <= 0) {
        auto sized =
            checkPictureSize(std::uint64_t(std::max(width, 0)), std::uint64_t(std::max(height, 0)));
        check->refusal = sized ? "the picture is too large (" + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels)"
                               : sized.error();
    }
}

struct ErrorFree {
    void operator()(GError* error) const { g_clear_error(&error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::string reasonOf(GError* error, const char* fallback) {
    return error != nullptr && error->message != nullptr && *error->message != '\0'
               ? std::string(error->message)
               : std::string(fallback);
}

// Copies any pixbuf layout (RGB or RGBA, padded rows) into tightly packed RGBA.
Image toImage(GdkPixbuf* pixbuf) {
    Image image;
    image.width = std::uint32_t(gdk_pixbuf_get_width(pixbuf));
    image.height = std::uint32_t(gdk_pixbuf_get_height(pixbuf));
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    const auto stride = std::size_t(gdk_pixbuf_get_rowstride(pixbuf));
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.rgba.resize(image.stride() * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const guchar* from = pixels + stride * y;
        std::uint8_t* to = image.rgba.data() + image.stride() * y;
        for (std::uint32_t x = 0; x < image.width; ++x, from += channels, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = alpha ? from[3] : 255;
        }
    }
    return image;
}

}  // namespace

Result<Image> PixbufPictures::decode(std::span<const std::uint8_t> data,
                                     std::uint64_t maxPixels) const {
    if (data.empty()) {
        return Error{"the file is empty"};
    }
    // PNG through libpng, which refuses a file cut short where gdk-pixbuf hands back the
    // rows it got; PNG has no orientation tag that screenshots use.
    if (hasPngSignature(data)) {
        auto size = readPngSize(data);
        if (!size) {
            return Error{size.error()};
        }
        if (std::uint64_t{size.value().width} * size.value().height > maxPixels) {
            return Error{"the picture is too large (" + std::to_string(size.value().width) + " x " +
                         std::to_string(size.value().height) + " pixels)"};
        }
        return decodePng(data);
    }
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    SizeCheck check{maxPixels, {}};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &check);
    GError* raw = nullptr;
    bool written = true;
    for (std::size_t at = 0; at < data.size() && written && check.refusal.empty(); at += kSlice) {
        const auto length = std::min(kSlice, data.size() - at);
        written = gdk_pixbuf_loader_write(loader.get(), data.data() + at, length, &raw) != FALSE;
    }
    ErrorPtr writeError(raw);
    raw = nullptr;
    // Closing ends the decoder's work whatever happened; its own complaint matters only
    // when everything before went well.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw) != FALSE;
    ErrorPtr closeError(raw);
    g_signal_handlers_disconnect_by_data(loader.get(), &check);
    if (!check.refusal.empty()) {
        return Error{check.refusal};
    }
    if (!written) {
        return Error{reasonOf(writeError.get(), "the picture could not be decoded")};
    }
    if (!closed) {
        return Error{reasonOf(closeError.get(), "the picture is incomplete")};
    }
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (decoded == nullptr) {
        return Error{"the picture could not be decoded"};
    }
    // A new pixbuf turned upright as the file's orientation tag says (a copy even when
    // the tag is absent).
    GObjectPtr<GdkPixbuf> upright(gdk_pixbuf_apply_embedded_orientation(decoded));
    if (!upright) {
        return Error{"the picture could not be turned upright"};
    }
    return toImage(upright.get());
}

}  // namespace vk::gtk
