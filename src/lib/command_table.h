#pragma once
// The host's command vocabulary: every folder adds its own commands here, so this is the
// one list of what pages may call.
#include "shell/app_handle.h"
#include "shell/command_registry.h"
#include "shell/sql_store.h"

namespace vk {

// The commands keep references to `app` and `sql`; `registry` must outlive `sql`.
void registerCommands(CommandRegistry& registry, AppHandle& app, SqlStore& sql);

}  // namespace vk
