#pragma once
// The model's commands for pages: model_status (answered at once from the disk),
// download_model and run_llama (both in the background, so a download or a run never
// holds up other commands). Progress travels as model-progress events to every window.
#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

void registerModelCommands(CommandRegistry& registry, AppHandle& app);

// The same commands with only what they use, for callers without a platform.
void registerModelCommands(CommandRegistry& registry, const AppFolders& folders, EventHub& events);

}  // namespace vk
