#pragma once
// Opening the main window at a route, and showing an error in it.
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/events.h"
#include "shell/window_system.h"

namespace vk {

// Shows and focuses the main window and sends it `navigate`, or creates it at `route`.
Result<void> openMain(WindowSystem& windows, EventHub& events, const std::string& route);

// Brings the main window to the front at the page it shows, or opens it at the timeline.
Result<void> raiseMain(WindowSystem& windows);

// Opens the main window's timeline with `message` in its banner; failures are ignored.
void showErrorInMain(WindowSystem& windows, EventHub& events, std::string_view message);

}  // namespace vk
