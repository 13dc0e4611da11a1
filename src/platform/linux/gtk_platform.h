#pragma once
// The Linux desktop backend: GTK 3 and WebKitGTK windows, X11 displays, capture and
// shortcuts, an indicator tray icon, the GTK clipboard, web addresses opened with GIO and
// start at login through an autostart entry.
#include <memory>

#include "shell/platform.h"

namespace vk {

// Starts the toolkit; fails with one sentence when no display can be opened.
Result<std::unique_ptr<Platform>> createGtkPlatform(int& argc, char**& argv,
                                                    const PlatformOptions& options);

}  // namespace vk
