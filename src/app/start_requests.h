#pragma once
// What the running instance does when the application is started again: a plain start brings
// the main window to the front, `vellumkite capture` starts a capture as the tray does.
#include "shell/app_handle.h"
#include "shell/single_instance.h"

namespace vk {

// Acts on one request, on the main thread; a failure shows as the tray's would.
void onStartRequest(AppHandle& app, StartRequest request);

// From now on acts on the requests of later starts. `own` is what started this process: a
// capture is started once the event loop runs; a plain start shows nothing of itself.
void serveStartRequests(AppHandle& app, SingleInstance& instance, StartRequest own);

}  // namespace vk
