#pragma once
// One SQLite connection to the application's database: opening it (WAL journal, busy
// timeout), bringing its schema forward with the migrations, and running single
// statements with positional `?` values bound, never spliced into the SQL text.
// A connection is used by one thread at a time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"

struct sqlite3;

namespace vk {

// Migrations only ever move the schema forward.
enum class MigrationKind { Up };

struct Migration {
    std::int64_t version = 0;
    std::string description;
    std::string sql;  // several statements, comments allowed
    MigrationKind kind = MigrationKind::Up;
};

// The application's migrations, in version order, made from the compiled-in files: the
// version is the number that starts the file name, the description the rest of the name
// with underscores read as spaces ("003_documents_and_cleaners.sql").
std::vector<Migration> vellumkiteMigrations();

// Name of the table in which a database records the migrations applied to it.
inline constexpr const char* kMigrationTable = "vellumkite_migrations";

struct ExecuteSummary {
    std::int64_t rowsAffected = 0;
    std::optional<std::int64_t> lastInsertId;  // unset when the statement inserted no row

    Json toJson() const;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class SqlConnection {
  public:
    // Opens (creating when missing) the file and its folder; WAL journal, busy timeout.
    static Result<SqlConnection> open(const std::filesystem::path& file,
                                      std::chrono::milliseconds busyTimeout);

    // Applies, in version order, each migration the database has not recorded yet, each
    // in its own transaction together with its record. A failed migration is rolled
    // back, so the database stays as it was before it; later ones are not tried.
    Result<void> migrate(const std::vector<Migration>& migrations);

    // Runs one statement and returns its rows: an array of objects keyed by column name
    // or alias, INTEGER and REAL as numbers, TEXT as strings, NULL as null.
    Result<Json> select(std::string_view query, const Json& values);

    // Runs one statement and returns how many rows it changed and the id it inserted.
    Result<ExecuteSummary> execute(std::string_view query, const Json& values);

    sqlite3* handle() const { return db_.get(); }

  private:
    explicit SqlConnection(SqliteHandle db) : db_(std::move(db)) {}

    SqliteHandle db_;
};

}  // namespace vk
