#pragma once
// One SQLite connection to the application's database: opening it (write-ahead log where
// the file system allows it, busy timeout), bringing its schema forward with the
// migrations, and running single statements with positional `?` values bound, never
// spliced into the SQL text. A connection handed to pages is fenced in by an authorizer:
// it cannot reach other files or change how the database is kept. A connection is used by
// one thread at a time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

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

// Name of the table in which a database records the migrations applied to it.
inline constexpr const char* kMigrationTable = "vellumkite_migrations";
// The code of a statement that failed because the disk (or the database) is full.
inline constexpr const char* kDiskFullCode = "disk_full";

// Why the database cannot be used as usual. Pages tell the cases apart by the code.
enum class DatabaseProblem {
    CannotOpen,       // the file or its folder cannot be opened or made
    Unreadable,       // the file is not an SQLite database, or is damaged
    MigrationFailed,  // bringing the schema forward failed; the database is as it was
    NewerVersion,     // a newer release changed the schema: this one only reads it
};

// "cannot_open", "unreadable", "migration_failed", "newer_version".
std::string_view problemCode(DatabaseProblem problem);

struct DatabaseFailure {
    DatabaseProblem problem = DatabaseProblem::CannotOpen;
    std::string message;  // shown to the user as it is
};

// Why a database that records the versions `unknown`, which `migrations` does not hold, is
// only read.
std::string newerVersionMessage(const std::vector<std::int64_t>& unknown,
                                const std::vector<Migration>& migrations);

struct ExecuteSummary {
    std::int64_t rowsAffected = 0;
    std::optional<std::int64_t> lastInsertId;  // unset when the statement inserted no row

    Json toJson() const;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class PageFence;

class SqlConnection {
  public:
    // Opens (creating when missing) the file and its folder with a busy timeout, and reads
    // the schema once, so a file that is no database fails here and is left untouched.
    // `vfs` names SQLite's file-system layer; empty means the default one.
    static std::variant<SqlConnection, DatabaseFailure> connect(
        const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
        const std::string& vfs = {});

    // connect(), then useJournal().
    static Result<SqlConnection> open(const std::filesystem::path& file,
                                      std::chrono::milliseconds busyTimeout,
                                      const std::string& vfs = {});

    // Turns on the write-ahead log, with which readers never block the writer. Where the
    // file system cannot share memory between processes (the log needs it), keeps the
    // rollback journal instead. Answers the journal mode in force.
    Result<std::string> useJournal();

    ~SqlConnection();
    SqlConnection(SqlConnection&&) noexcept;
    SqlConnection& operator=(SqlConnection&&) noexcept;

    // Versions recorded in the database that `migrations` does not hold: the schema was
    // changed by a newer release. Writes nothing.
    Result<std::vector<std::int64_t>> unknownVersions(const std::vector<Migration>& migrations);

    // Applies, in version order, each migration the database has not recorded yet, each
    // in its own transaction together with its record. A failed migration is rolled
    // back, so the database stays as it was before it; later ones are not tried. A
    // database that records a version `migrations` does not hold is refused unchanged.
    Result<void> migrate(const std::vector<Migration>& migrations);

    // From here on the connection runs only what pages may send: no other database files
    // (ATTACH, DETACH, VACUUM), no extension loading, and no PRAGMA beyond reading a few
    // harmless values, so a page cannot change the journal, the schema's protection or
    // where files go. With `readOnlyBecause`, every statement that would write is refused
    // with that message. Call once the bridge's own set-up is done.
    void fenceForPages(std::optional<std::string> readOnlyBecause = std::nullopt);

    // Runs one statement and returns its rows: an array of objects keyed by column name
    // or alias, INTEGER and REAL as numbers, TEXT as strings, NULL as null.
    Result<Json> select(std::string_view query, const Json& values);

    // Runs one statement and returns how many rows it changed and the id it inserted.
    Result<ExecuteSummary> execute(std::string_view query, const Json& values);

    sqlite3* handle() const { return db_.get(); }

  private:
    explicit SqlConnection(SqliteHandle db);

    // Set by fenceForPages; the authorizer holds its address, so it lives on the heap and
    // stays put when the connection moves. Declared before db_, so it outlives the handle.
    std::unique_ptr<PageFence> fence_;
    SqliteHandle db_;
};

}  // namespace vk
