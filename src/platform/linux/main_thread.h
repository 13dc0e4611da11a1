#pragma once
// Queues work for the GLib main loop from any thread.
#include "shell/executor.h"

namespace vk::gtk {

void invokeOnMain(Task task);

}  // namespace vk::gtk
