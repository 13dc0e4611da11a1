#pragma once
// The facilities every page may use: events between windows, the clipboard, moving its
// own window, opening a web page in the browser, starting at login, what the host is, and
// reporting a page error to the log.
#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerShellCommands(CommandRegistry& registry, AppHandle& app);

}  // namespace vk
