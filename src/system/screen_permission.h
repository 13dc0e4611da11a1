#pragma once
// Screen-reading permission. Where the desktop's screenshot service asks the user before a
// program may read the screen (a Wayland session's portal), the answer it recorded; X11
// and Windows never ask.
#include "base/json.h"
#include "shell/desktop_screenshot.h"

namespace vk {

// "not_required" without a service; else "granted", "denied", or "unknown" while nothing is
// recorded (the first capture asks). Never asks itself.
Json screenPermission(const DesktopScreenshot* service);
// Would open the system's privacy settings; there are none to open here.
void openScreenSettings();

}  // namespace vk
