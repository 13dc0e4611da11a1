#pragma once
// The commands of the windows layer: opening, moving and closing windows, and the global
// shortcuts.
#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerAppCommands(CommandRegistry& registry, AppHandle& app);

}  // namespace vk
