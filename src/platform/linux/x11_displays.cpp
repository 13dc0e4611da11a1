/*
 * Answers questions about the monitors and the pointer by asking the X server through the
 * connection GDK already holds. The monitor list is read afresh on each call to list(), primary()
 * picks from that same list, and pointer() queries the root window, so positions share the root
 * window's pixel coordinates. Nothing is cached, and without an X11 display the calls return an
 * error.
 */
#include "platform/linux/x11_displays.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <memory>

namespace vk::gtk {
namespace {

// X11 has one scale for the whole screen; GDK knows it (GDK_SCALE or the desktop's setting).
double screenScale() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || gdk_display_get_n_monitors(display) == 0) {
        return 1;
    }
    return gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, 0));
}

::Display* xDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    // GDK's default display may be a Wayland one, which has no Xlib connection to hand out.
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return gdk_x11_display_get_xdisplay(display);
}

}  // namespace

Result<std::vector<Display>> X11Displays::list() const {
    ::Display* x = xDisplay();
    if (x == nullptr) {
        return fail("not connected to an X server");
    }
    int count = 0;
    // True asks for active monitors only. The array is one allocation that XRRFreeMonitors
    // releases whole, so the unique_ptr frees it on each return path.
    std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
        XRRGetMonitors(x, DefaultRootWindow(x), True, &count), XRRFreeMonitors);
    if (!monitors) {
        return fail("XRandR gave no monitor list");
    }
    const double scale = screenScale();
    std::vector<Display> displays;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        Display display;
        if (char* name = XGetAtomName(x, m.name)) {
            display.name = name;
            XFree(name);
        }
        display.position = {m.x, m.y};
        display.size = {m.width, m.height};
        display.scale = scale;
        display.primary = m.primary != 0;
        displays.push_back(std::move(display));
    }
    return displays;
}

Result<std::optional<Display>> X11Displays::primary() const {
    auto displays = list();
    if (!displays) {
        return Error{displays.error()};
    }
    for (auto& display : displays.value()) {
        if (display.primary) {
            return std::optional<Display>(display);
        }
    }
    // No monitor need be marked primary; that is an empty optional, not an error.
    return std::optional<Display>();
}

Result<PhysicalPoint> X11Displays::pointer() const {
    ::Display* x = xDisplay();
    if (x == nullptr) {
        return fail("not connected to an X server");
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY,
                       &mask)) {
        return fail("the pointer is on another screen");
    }
    return PhysicalPoint{rootX, rootY};
}

}  // namespace vk::gtk
