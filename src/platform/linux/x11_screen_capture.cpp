/*
 * Copies one display's rectangle out of the root window and returns it as opaque RGBA. capture()
 * tries a shared-memory image first and falls back to XGetImage when the extension is missing or
 * the read fails; both paths end in toRgba(). X errors from either path are collected by a single
 * GDK error trap, which must be popped exactly once before returning.
 */
#include "platform/linux/x11_screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>

#include <memory>
#include <optional>

#include "platform/linux/x11_shared_image.h"

namespace vk::gtk {
namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// Converts the server's 24/32-bit true-colour pixels to RGBA.
Result<Image> toRgba(const XImage& source) {
    if (source.bits_per_pixel != 32 || source.red_mask != 0xff0000 ||
        source.green_mask != 0x00ff00 || source.blue_mask != 0x0000ff) {
        return fail("the display's pixel format is not supported (" +
                    std::to_string(source.bits_per_pixel) + " bits per pixel)");
    }
    Image image;
    image.width = static_cast<std::uint32_t>(source.width);
    image.height = static_cast<std::uint32_t>(source.height);
    image.rgba.resize(image.stride() * image.height);
    // The pixel 0xff8000 lies in memory as 00 80 ff and a padding byte when the low byte comes
    // first, so red is px[2]; with the high byte first the padding leads and red is px[1].
    const bool bigEndian = source.byte_order == MSBFirst;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Rows are bytes_per_line apart, which may be more than width * 4.
        const auto* row = reinterpret_cast<const std::uint8_t*>(source.data) +
                          std::size_t{y} * source.bytes_per_line;
        std::uint8_t* out = image.rgba.data() + y * image.stride();
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* px = row + std::size_t{x} * 4;
            out[0] = bigEndian ? px[1] : px[2];
            out[1] = bigEndian ? px[2] : px[1];
            out[2] = bigEndian ? px[3] : px[0];
            out[3] = 255;
            out += 4;
        }
    }
    return image;
}

}  // namespace

Result<Image> X11ScreenCapture::capture(const Display& display) const {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) {
        return fail("not connected to an X server");
    }
    ::Display* x = gdk_x11_display_get_xdisplay(gdkDisplay);
    // Checked before the casts to unsigned, where a negative size would turn into a huge one.
    if (display.size.width <= 0 || display.size.height <= 0) {
        return fail("the display has no area");
    }
    gdk_x11_display_error_trap_push(gdkDisplay);
    // Empty means the shared copy did not happen; a pixel format error from toRgba() counts as an
    // answer and is returned without trying XGetImage.
    std::optional<Result<Image>> copied;
    if (XShmQueryExtension(x)) {
        // Released before the trap is popped: detaching a segment the server never
        // attached is an error the trap has to catch.
        SharedImage shared(x, static_cast<unsigned>(display.size.width),
                           static_cast<unsigned>(display.size.height));
        if (shared.read(display.position.x, display.position.y)) {
            copied = toRgba(shared.image());
        }
    }
    if (copied) {
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return std::move(*copied);
    }
    XImagePtr image(XGetImage(x, DefaultRootWindow(x), display.position.x, display.position.y,
                              static_cast<unsigned>(display.size.width),
                              static_cast<unsigned>(display.size.height), AllPlanes, ZPixmap));
    const int error = gdk_x11_display_error_trap_pop(gdkDisplay);
    if (!image) {
        return fail("the X server refused to copy the display (error " + std::to_string(error) +
                    ")");
    }
    return toRgba(*image);
}

}  // namespace vk::gtk
