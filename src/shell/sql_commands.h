#pragma once
// The database commands pages call: sql:load, sql:select, sql:execute and sql:close, each
// answered from the calling window's own connection once its statement has run, and
// sql:status, which says whether that connection could be opened, and why not.
#include "shell/command_registry.h"
#include "shell/sql_store.h"

namespace vk {

// The commands keep a reference to `store`: dispatch none of them once it is destroyed. Its
// destructor still answers the statements already queued, so `registry` must outlive it.
void registerSqlCommands(CommandRegistry& registry, SqlStore& store);

}  // namespace vk
