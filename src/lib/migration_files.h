#pragma once
// The database migrations compiled into the host: each file of src/lib/migrations, by
// name ("001_init.sql") and text, in name order.
#include <cstddef>
#include <string_view>

namespace vk {

struct MigrationFile {
    std::string_view name;
    std::string_view sql;
};

extern const MigrationFile kMigrationFiles[];
extern const std::size_t kMigrationFileCount;

}  // namespace vk
