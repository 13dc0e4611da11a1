#pragma once
// The host's command vocabulary: every command pages may call, with its arguments.
#include "app/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerCommands(CommandRegistry& registry, AppHandle& app);

}  // namespace vk
