#pragma once
// The commands of the documents service.
#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerDocumentCommands(CommandRegistry& registry, AppHandle& app);

}  // namespace vk
