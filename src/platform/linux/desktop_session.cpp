/*
 * Either environment variable alone is enough, but an empty WAYLAND_DISPLAY counts as not set.
 */
#include "platform/linux/desktop_session.h"

namespace vk::gtk {

bool isWaylandSession(const EnvLookup& env) {
    const auto type = env("XDG_SESSION_TYPE");
    const auto display = env("WAYLAND_DISPLAY");
    return (type && *type == "wayland") || (display && !display->empty());
}

}  // namespace vk::gtk
