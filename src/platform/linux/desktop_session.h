#pragma once
// Which kind of desktop session this process runs in. The backend speaks X11 only; in a
// Wayland session its windows open through XWayland, but other programs' windows cannot be
// read and their key presses never reach a key grab.
#include "base/folders.h"

namespace vk::gtk {

// A Wayland session: XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY is set.
bool isWaylandSession(const EnvLookup& env = processEnv);

}  // namespace vk::gtk
