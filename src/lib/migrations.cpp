/*
 * Turns the compiled-in SQL files into a list of migrations sorted by version, taking version and
 * description from each file name and passing over names that do not fit the pattern.
 */
#include "lib/migrations.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "lib/migration_files.h"

namespace vk {
namespace {

// The migration files by version; the description comes from the rest of the name.
std::optional<Migration> migrationFromFile(const MigrationFile& file) {
    std::string_view name = file.name;
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
        ++digits;
    }
    // Needs digits, an underscore and the ".sql" ending, so "init.sql" gives nothing.
    if (digits == 0 || digits >= name.size() || name[digits] != '_' || !name.ends_with(".sql")) {
        return std::nullopt;
    }
    Migration migration;
    migration.version = std::stoll(std::string(name.substr(0, digits)));
    // The 5 is the underscore plus ".sql": "003_documents_and_cleaners.sql" has 30 characters and
    // 3 digits, so 22 are taken from position 4, "documents_and_cleaners".
    migration.description = std::string(name.substr(digits + 1, name.size() - digits - 5));
    std::replace(migration.description.begin(), migration.description.end(), '_', ' ');
    migration.sql = std::string(file.sql);
    return migration;
}

}  // namespace

std::vector<Migration> vellumkiteMigrations() {
    std::vector<Migration> migrations;
    for (std::size_t i = 0; i < kMigrationFileCount; ++i) {
        if (auto migration = migrationFromFile(kMigrationFiles[i])) {
            migrations.push_back(std::move(*migration));
        }
    }
    // Sorts by number, so version 10 follows 9 whatever the zero padding.
    std::sort(migrations.begin(), migrations.end(),
              [](const Migration& a, const Migration& b) { return a.version < b.version; });
    return migrations;
}

}  // namespace vk
