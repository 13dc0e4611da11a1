#pragma once
// The product's database migrations, compiled in from src/lib/migrations/*.sql.
#include <vector>

#include "shell/sql_database.h"

namespace vk {

// The application's migrations, in version order, made from the compiled-in files: the
// version is the number that starts the file name, the description the rest of the name
// with underscores read as spaces ("003_documents_and_cleaners.sql").
std::vector<Migration> vellumkiteMigrations();

}  // namespace vk
