#pragma once
// The commands of the system facilities: the screen-reading permission and feedback saved
// to a file.
#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerSystemCommands(CommandRegistry& registry, AppHandle& app);

}  // namespace vk
