#pragma once
// The commands of the documents service.
#include "shell/command_registry.h"

namespace vk {

void registerDocumentCommands(CommandRegistry& registry);

}  // namespace vk
