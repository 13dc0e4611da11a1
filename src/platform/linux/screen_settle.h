#pragma once
// Waiting for the screen to show what lay under windows that were just hidden, before it
// is read: the server has to take them off, and the programs under them have to draw again.
#include <gdk/gdk.h>

#include <chrono>
#include <functional>
#include <vector>

namespace vk::gtk {

// Runs `then` on the main loop once the X server has unmapped every window hidden so far,
// each of our windows still on the screen (given by their frame clocks) has drawn one
// frame, and one refresh period has passed for the windows of other programs; after
// `limit` at the latest.
void afterScreenSettles(const std::vector<GdkFrameClock*>& ourWindows,
                        std::chrono::milliseconds limit, std::function<void()> then);

}  // namespace vk::gtk
