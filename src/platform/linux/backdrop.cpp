/*
 * Darkens a picture once into an opaque cairo surface, so that drawing the widget only has to
 * scale and paint the finished result. The draw handler receives the surface as a bare pointer
 * without a reference of its own, and reads the widget's size again at each draw, so the picture
 * follows a resize.
 */
#include "platform/linux/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vk::gtk {
namespace {

gboolean paintBackdrop(GtkWidget* area, cairo_t* cr, gpointer data) {
    auto* surface = static_cast<cairo_surface_t*>(data);
    const int pictureWidth = cairo_image_surface_get_width(surface);
    const int pictureHeight = cairo_image_surface_get_height(surface);
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    // A zero size would divide by zero below or give cairo a scale it cannot invert, which puts
    // the context into an error state.
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0) {
        return FALSE;
    }
    cairo_save(cr);
    // Logical to the picture's pixels: on a scaled display this is the inverse of the
    // window's scale, so the picture lands pixel for pixel.
    cairo_scale(cr, static_cast<double>(width) / pictureWidth,
                static_cast<double>(height) / pictureHeight);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // SOURCE replaces what is already there instead of blending with it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;  // the page is drawn over it
}

}  // namespace

CairoSurfacePtr dimmedSurface(const Image& picture, double dim) {
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgba.size() < picture.stride() * picture.height) {
        return nullptr;
    }
    CairoSurfacePtr surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(picture.width), static_cast<int>(picture.height)));
    // On failure cairo returns an error surface rather than null, so the status has to be asked
    // for.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Black at `dim` opacity over an opaque colour keeps (1 - dim) of each channel; one
    // table serves every channel.
    const double keep = 1 - std::clamp(dim, 0.0, 1.0);
    std::uint8_t darker[256];
    for (int v = 0; v < 256; ++v) {
        // With a dim of 0.4, keep is 0.6 and a channel of 200 becomes 120.
        darker[v] = static_cast<std::uint8_t>(std::lround(v * keep));
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise it may use stale contents.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.rgba.data() + y * picture.stride();
        // Cairo chooses its own row length in bytes, which may differ from the picture's, so each
        // side steps by its own stride.
        auto* out =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::uint32_t x = 0; x < picture.width; ++x, in += 4) {
            // RGB24 pixels are native-endian 32-bit values with red in bits 16 to 23, so the RGBA
            // bytes are repacked by shifts and the picture's alpha is ignored.
            out[x] = 0xff000000u | std::uint32_t{darker[in[0]]} << 16 |
                     std::uint32_t{darker[in[1]]} << 8 | std::uint32_t{darker[in[2]]};
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

GtkWidget* backdropWidget(cairo_surface_t* surface, int width, int height) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, width, height);
    g_signal_connect(area, "draw", G_CALLBACK(paintBackdrop), surface);
    return area;
}

}  // namespace vk::gtk
