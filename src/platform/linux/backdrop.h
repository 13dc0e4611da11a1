#pragma once
// A window's backdrop: the picture it shows under its page from its first frame on.
#include <gtk/gtk.h>

#include <memory>

#include "base/image.h"

namespace vk::gtk {

struct CairoSurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;

// The picture as an opaque cairo surface, already darkened by black at `dim` opacity, or
// none when the picture is empty or cairo cannot hold it.
CairoSurfacePtr dimmedSurface(const Image& picture, double dim);

// A widget that paints `surface` stretched over its whole area, `size` logical pixels
// large. It does not own the surface, which must outlive it.
GtkWidget* backdropWidget(cairo_surface_t* surface, int width, int height);

}  // namespace vk::gtk
