#pragma once
// Screen-reading permission. Systems that ask the user before a program may read the
// screen would answer here; X11 and Windows never ask.
#include "base/json.h"

namespace vk {

Json screenPermission();
// Would open the system's privacy settings; there are none to open here.
void openScreenSettings();

}  // namespace vk
