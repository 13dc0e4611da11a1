/*
 * Adds the host's commands to one registry, group by group, handing `app` to each group but the
 * SQL one, which gets the store instead.
 */
#include "lib/command_table.h"

#include "app/app_commands.h"
#include "app/window_catalogue.h"
#include "capture/capture_commands.h"
#include "documents/document_commands.h"
#include "llm/model_commands.h"
#include "shell/shell_commands.h"
#include "shell/sql_commands.h"
#include "system/system_commands.h"

namespace vk {

void registerCommands(CommandRegistry& registry, AppHandle& app, SqlStore& sql) {
    registerShellCommands(registry, app);
    registerSqlCommands(registry, sql);
    registerSystemCommands(registry, app);
    registerAppCommands(registry, app);
    // The capture group is the one that also takes `overlayWindow` as an argument.
    registerCaptureCommands(registry, app, overlayWindow);
    registerDocumentCommands(registry, app);
    registerModelCommands(registry, app);
}

}  // namespace vk
