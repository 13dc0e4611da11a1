/*
 * Shrinks a SQLite database and its write-ahead log, and reports sizes before and after. The work
 * runs on a connection opened for the call: first the recorded migrations are compared, then free
 * pages are released if there are enough of them, and last the log is checkpointed. That order
 * matters, since the comparison must come before anything that writes, and the checkpoint carries
 * the freed pages' effect into the database file. The first failing statement ends the run with
 * its message.
 */
#include "shell/sql_space.h"

#include <sqlite3.h>

#include <set>
#include <variant>

namespace vk {
namespace {

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::int64_t pragmaNumber(SqlConnection& connection, const char* pragma) {
    sqlite3_stmt* raw = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(connection.handle(), pragma, -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW) {
        value = sqlite3_column_int64(raw, 0);
    }
    sqlite3_finalize(raw);
    return value;
}

Result<void> run(SqlConnection& connection, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(connection.handle(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before the message is freed, because SQLite allocated that buffer.
        std::string text = message ? message : sqlite3_errmsg(connection.handle());
        sqlite3_free(message);
        return fail(std::move(text));
    }
    return {};
}

// Whether the database records exactly `migrations`, and so is this release's to tend.
bool isCurrent(SqlConnection& connection, const std::vector<Migration>& migrations) {
    // Sets make row order irrelevant: wanted {1, 2} against recorded {1, 2, 3} differs, and so
    // does {1}.
    std::set<std::int64_t> wanted;
    for (const auto& migration : migrations) {
        wanted.insert(migration.version);
    }
    std::set<std::int64_t> recorded;
    sqlite3_stmt* raw = nullptr;
    const std::string query = std::string("SELECT version FROM ") + kMigrationTable;
    if (sqlite3_prepare_v2(connection.handle(), query.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    while (sqlite3_step(raw) == SQLITE_ROW) {
        recorded.insert(sqlite3_column_int64(raw, 0));
    }
    sqlite3_finalize(raw);
    return recorded == wanted;
}

}  // namespace

SpaceFigures spaceFigures(const std::filesystem::path& file) {
    SpaceFigures figures;
    figures.databaseBytes = sizeOf(file);
    figures.logBytes = sizeOf(file.string() + "-wal");
    return figures;
}

Result<SpaceReport> reclaimSpace(const std::filesystem::path& file, const ReclaimOptions& options) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return SpaceReport{};
    }
    auto opened = SqlConnection::connect(file, options.busyTimeout, options.vfs);
    if (auto* failure = std::get_if<DatabaseFailure>(&opened)) {
        return fail(failure->message);
    }
    auto& connection = std::get<SqlConnection>(opened);
    SpaceReport report;
    report.before = spaceFigures(file);
    if (options.migrations != nullptr && !isCurrent(connection, *options.migrations)) {
        report.after = report.before;
        report.leftAsItIs = true;
        return report;
    }
    report.before.freePages = pragmaNumber(connection, "PRAGMA freelist_count");

    // A threshold of the largest int64, as checkpointNow passes, skips this block and leaves just
    // the checkpoint.
    if (report.before.freePages >= options.leastFreePages) {
        const auto autoVacuum = pragmaNumber(connection, "PRAGMA auto_vacuum");
        if (autoVacuum == 2) {
            if (auto freed = run(connection, "PRAGMA incremental_vacuum"); !freed) {
                return fail(freed.error());
            }
        } else if (autoVacuum == 0) {
            // VACUUM writes a copy of the whole database (through the log), then the file.
            const auto space = std::filesystem::space(file.parent_path(), error);
            // With a factor of 2.0, a 100 MB database and a 20 MB log need 240 MB free. Too little
            // room skips the VACUUM without failing.
            const double needed =
                options.roomForCopy *
                static_cast<double>(report.before.databaseBytes + report.before.logBytes);
            if (!error && static_cast<double>(space.available) >= needed) {
                // On an existing database, leaving mode 0 takes effect only through the VACUUM
                // that follows.
                if (auto switched = run(connection, "PRAGMA auto_vacuum = INCREMENTAL; VACUUM;");
                    !switched) {
                    return fail(switched.error());
                }
                report.switchedToIncremental = true;
            }
        }
    }
    // Everything in the log goes into the database and the log is cut to nothing; a
    // reader still in the middle of a transaction makes this wait, up to the busy timeout.
    if (auto checkpoint = run(connection, "PRAGMA wal_checkpoint(TRUNCATE)"); !checkpoint) {
        return fail(checkpoint.error());
    }
    // Measured after the checkpoint, since until then the file does not show pages freed through
    // the log.
    report.after = spaceFigures(file);
    report.after.freePages = pragmaNumber(connection, "PRAGMA freelist_count");
    return report;
}

}  // namespace vk
