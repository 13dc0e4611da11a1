/*
 * Keeps an SQLite connection whose statements take JSON values and whose rows come back as JSON.
 * `select` and `execute` both go through `prepare`, which compiles a single statement and binds
 * its values; `select` then converts the rows, while `execute` steps to the end and reports the
 * changes. `open` turns on write-ahead logging before it hands out a connection. `migrate` runs
 * multi-statement scripts and keeps its records through `select` and `execute` on the same
 * connection, so a migration and its record share one transaction. Failures travel back as Result
 * errors.
 */
#include "lib/sql_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <set>

#include "lib/folders.h"
#include "lib/migration_files.h"

namespace vk {
namespace {

// Starts the errors of statements run for callers; `runScript` leaves it out because its callers
// add their own prefix.
constexpr const char* kStatementError = "Database error: ";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Reads the connection's latest error, so call it before another SQLite call on `db` can replace
// the text.
Error databaseError(sqlite3* db) {
    return fail(kStatementError + std::string(sqlite3_errmsg(db)));
}

// Runs SQL text that may hold several statements; the error is SQLite's own text.
Result<void> runScript(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied before sqlite3_free releases it.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return fail(std::move(text));
    }
    return {};
}

// True when `tail` holds another statement after the one prepared (comments and
// whitespace do not count).
bool holdsAnotherStatement(sqlite3* db, const char* tail) {
    // Compiles the rest piece by piece. After "SELECT 1; -- done" the remainder compiles to no
    // statement and the loop reaches the end, giving false; after "SELECT 1; SELECT 2" it finds a
    // statement.
    while (tail && *tail != '\0') {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &raw, &next) != SQLITE_OK) {
            return true;  // something is there, even if it does not compile
        }
        Statement statement(raw);
        if (statement) {
            return true;
        }
        // No progress means nothing more to compile; going on would loop for ever.
        if (next == tail) {
            return false;
        }
        tail = next;
    }
    return false;
}

// Binds one JSON value by its type. `index` counts from 1, as SQLite's parameters do.
Result<void> bindValue(sqlite3* db, sqlite3_stmt* statement, int index, const Json& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
        case Json::value_t::null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case Json::value_t::boolean:
            rc = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::number_integer:
            rc = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // SQLite integers are signed 64-bit. A parsed 5 arrives here as unsigned and stays an
            // integer, while 2^63 is one too large and is bound as a double, which may round big
            // numbers.
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                rc = sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number));
            } else {
                rc = sqlite3_bind_double(statement, index, static_cast<double>(number));
            }
            break;
        }
        case Json::value_t::number_float:
            rc = sqlite3_bind_double(statement, index, value.get<double>());
            break;
        case Json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the JSON value need not outlive
            // the call. The explicit length keeps any zero bytes inside the text.
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        default:
            return fail(kStatementError + std::string("value ") + std::to_string(index) +
                        " is an object or an array; only numbers, text, booleans and null can "
                        "be bound");
    }
    if (rc != SQLITE_OK) {
        return databaseError(db);
    }
    return {};
}

// Compiles exactly one statement and binds its values.
Result<Statement> prepare(sqlite3* db, std::string_view query, const Json& values) {
    // Null stands for no values; any other non-list is refused before compiling.
    if (!values.is_null() && !values.is_array()) {
        return fail(kStatementError + std::string("the values must be a list"));
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(db, query.data(), static_cast<int>(query.size()), &raw, &tail) !=
        SQLITE_OK) {
        return databaseError(db);
    }
    Statement statement(raw);
    // Empty or comment-only text compiles without an error but yields a null statement.
    if (!statement) {
        return fail(kStatementError + std::string("the query holds no statement"));
    }
    // Copied into a string for its terminating zero, which `holdsAnotherStatement` relies on.
    const std::string rest(tail, query.data() + query.size());
    if (holdsAnotherStatement(db, rest.c_str())) {
        return fail(kStatementError + std::string("only one statement can be run at a time"));
    }
    const std::size_t given = values.is_array() ? values.size() : 0;
    // This is the highest parameter number, not the count of marks: "?1 + ?1" wants one value,
    // "?3" alone wants three.
    const auto wanted = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement.get()));
    // Checked here because SQLite would treat an unbound parameter as NULL without complaint.
    if (given != wanted) {
        return fail(kStatementError + std::string("the statement takes ") + std::to_string(wanted) +
                    " value" + (wanted == 1 ? "" : "s") + " but " + std::to_string(given) +
                    (given == 1 ? " was" : " were") + " given");
    }
    for (std::size_t i = 0; i < given; ++i) {
        if (auto bound = bindValue(db, statement.get(), static_cast<int>(i + 1), values[i]);
            !bound) {
            return Error{bound.error()};
        }
    }
    return statement;
}

Result<Json> columnValue(sqlite3_stmt* statement, int column) {
    // The type is read before any column access, because a conversion could make it undefined.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return Json(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return Json(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // The byte count is asked for after the text, so it describes the UTF-8 form and keeps
            // embedded zero bytes.
            return Json(std::string(
                text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
        case SQLITE_NULL:
            return Json(nullptr);
        default:
            return fail(kStatementError + std::string("column \"") +
                        sqlite3_column_name(statement, column) +
                        "\" holds binary data, which cannot be returned");
    }
}

// The migration files by version; the description comes from the rest of the name.
std::optional<Migration> migrationFromFile(const MigrationFile& file) {
    std::string_view name = file.name;
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
        ++digits;
    }
    // These checks also keep the length below from going under zero: the shortest name accepted,
    // such as "1_.sql", leaves 6 - 1 - 5 = 0 characters.
    if (digits == 0 || digits >= name.size() || name[digits] != '_' || !name.ends_with(".sql")) {
        return std::nullopt;
    }
    Migration migration;
    migration.version = std::stoll(std::string(name.substr(0, digits)));
    // "001_init.sql" has 12 characters and 3 digits, so 12 - 3 - 5 = 4 are taken, "init".
    migration.description = std::string(name.substr(digits + 1, name.size() - digits - 5));
    std::replace(migration.description.begin(), migration.description.end(), '_', ' ');
    migration.sql = std::string(file.sql);
    return migration;
}

}  // namespace

// Equal versions are kept here; `migrate` is what refuses them.
std::vector<Migration> vellumkiteMigrations() {
    std::vector<Migration> migrations;
    for (std::size_t i = 0; i < kMigrationFileCount; ++i) {
        if (auto migration = migrationFromFile(kMigrationFiles[i])) {
            migrations.push_back(std::move(*migration));
        }
    }
    std::sort(migrations.begin(), migrations.end(),
              [](const Migration& a, const Migration& b) { return a.version < b.version; });
    return migrations;
}

// `lastInsertId` becomes null when the statement inserted nothing, so the key is present either
// way.
Json ExecuteSummary::toJson() const {
    return Json{{"rowsAffected", rowsAffected},
                {"lastInsertId", lastInsertId ? Json(*lastInsertId) : Json(nullptr)}};
}

void SqliteCloser::operator()(sqlite3* db) const {
    // The v2 form puts off the actual closing until statements still open on the connection are
    // finalized.
    sqlite3_close_v2(db);
}

Result<SqlConnection> SqlConnection::open(const std::filesystem::path& file,
                                          std::chrono::milliseconds busyTimeout) {
    const std::string prefix = "Could not open the database: ";
    // A bare file name has no parent, so there is no folder to make.
    if (file.has_parent_path()) {
        if (auto made = ensureFolder(file.parent_path()); !made) {
            return fail(prefix + made.error());
        }
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the result is checked, because SQLite usually returns a handle even when
    // opening fails and it must still be closed.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        // The handle is null when SQLite could not allocate it; the text then comes from the code
        // alone.
        return fail(prefix + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));

    // Several windows write to the one file: with a write-ahead log readers never block
    // the writer, and a second writer waits (up to the busy timeout) for the first.
    SqlConnection connection(std::move(db));
    auto mode = connection.select("PRAGMA journal_mode = WAL", Json::array());
    if (!mode) {
        return fail(prefix + mode.error());
    }
    // SQLite can keep the old mode without reporting an error, so the answer itself is compared.
    if (mode.value().empty() || mode.value()[0]["journal_mode"] != "wal") {
        return fail(prefix + "the write-ahead log could not be turned on");
    }
    return connection;
}

// Applies the missing migrations in version order, each in its own transaction: if the third
// fails, the first two stay and a later call resumes there. Versions are looked up one by one, so
// with 1 and 3 recorded a listed 2 is still applied.
Result<void> SqlConnection::migrate(const std::vector<Migration>& migrations) {
    sqlite3* db = db_.get();
    // Sorts pointers, leaving the caller's list untouched; they are valid only while that list is.
    std::vector<const Migration*> ordered;
    for (const auto& migration : migrations) {
        ordered.push_back(&migration);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const Migration* a, const Migration* b) { return a->version < b->version; });
    // After sorting, equal versions are neighbours. This runs before the database is touched, so a
    // bad list changes nothing.
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        if (ordered[i]->version == ordered[i - 1]->version) {
            return fail("Database migration " + std::to_string(ordered[i]->version) +
                        " is listed twice");
        }
    }

    const std::string table = kMigrationTable;
    if (auto made = runScript(db, "CREATE TABLE IF NOT EXISTS " + table +
                                      " (version INTEGER PRIMARY KEY, description TEXT NOT NULL,"
                                      " applied_at TEXT NOT NULL)");
        !made) {
        return fail("Database migrations could not be read: " + made.error());
    }
    // Shared by the check before the lock and the one under it, so both ask the same question.
    auto recorded = [&](std::int64_t version) -> Result<bool> {
        auto rows = select("SELECT 1 AS found FROM " + table + " WHERE version = ?",
                           Json::array({version}));
        if (!rows) {
            return Error{rows.error()};
        }
        return !rows.value().empty();
    };

    for (const Migration* migration : ordered) {
        const std::string failed = "Database migration " + std::to_string(migration->version) +
                                   " (" + migration->description + ") failed: ";
        // Cheap check first, so a database that is up to date takes no write lock.
        auto known = recorded(migration->version);
        if (!known) {
            return fail(failed + known.error());
        }
        if (known.value()) {
            continue;
        }
        // Another window (or another process) may be migrating the same file: take the
        // write lock, then look again before applying.
        if (auto begun = runScript(db, "BEGIN IMMEDIATE"); !begun) {
            return fail(failed + begun.error());
        }
        auto rollback = [&](const std::string& why) -> Result<void> {
            // Some errors make SQLite roll back by itself; autocommit is then on again and a
            // ROLLBACK would fail.
            if (!sqlite3_get_autocommit(db)) {
                (void)runScript(db, "ROLLBACK");
            }
            return fail(failed + why);
        };
        known = recorded(migration->version);
        if (!known) {
            return rollback(known.error());
        }
        // Another connection recorded it between the two checks. Nothing was written here, so
        // COMMIT only releases the lock.
        if (known.value()) {
            (void)runScript(db, "COMMIT");
            continue;
        }
        // The script runs inside the open transaction, so it must hold no BEGIN, COMMIT or
        // ROLLBACK of its own.
        if (auto applied = runScript(db, migration->sql); !applied) {
            return rollback(applied.error());
        }
        // Autocommit being on means the script closed the transaction, so there is nothing to roll
        // back and the version is not recorded.
        if (sqlite3_get_autocommit(db)) {
            return fail(failed + "the migration ended its own transaction");
        }
        // Written in the same transaction as the script, so a migration and its record are kept or
        // dropped together. The time is UTC.
        auto noted = execute("INSERT INTO " + table +
                                 " (version, description, applied_at) VALUES (?, ?, "
                                 "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))",
                             Json::array({migration->version, migration->description}));
        if (!noted) {
            return rollback(noted.error());
        }
        // A COMMIT that fails can leave the transaction open, and the rollback then closes it for
        // the next use of the connection.
        if (auto committed = runScript(db, "COMMIT"); !committed) {
            return rollback(committed.error());
        }
    }
    return {};
}

// Gives an array with one object per row, empty when there are none. An error part way discards
// the rows already read.
Result<Json> SqlConnection::select(std::string_view query, const Json& values) {
    sqlite3* db = db_.get();
    auto prepared = prepare(db, query, values);
    if (!prepared) {
        return Error{prepared.error()};
    }
    sqlite3_stmt* statement = prepared.value().get();
    const int columns = sqlite3_column_count(statement);
    Json rows = Json::array();
    while (true) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            return databaseError(db);
        }
        Json row = Json::object();
        for (int column = 0; column < columns; ++column) {
            auto value = columnValue(statement, column);
            if (!value) {
                return Error{value.error()};
            }
            // Columns are keyed by name, so the later of two equal names wins: "SELECT 1 AS x, 2
            // AS x" gives {"x": 2}. An alias keeps both.
            row[sqlite3_column_name(statement, column)] = std::move(value.value());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<ExecuteSummary> SqlConnection::execute(std::string_view query, const Json& values) {
    sqlite3* db = db_.get();
    auto prepared = prepare(db, query, values);
    if (!prepared) {
        return Error{prepared.error()};
    }
    // The connection remembers the last id it inserted across statements; clearing it
    // first tells a statement that inserted nothing (an update, an ignored insert) apart.
    sqlite3_set_last_insert_rowid(db, 0);
    const auto changesBefore = sqlite3_total_changes64(db);
    int rc = SQLITE_ROW;
    // Rows, such as those of a RETURNING clause, are stepped over and dropped; the statement has
    // to reach its end to take full effect.
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(prepared.value().get());
    }
    if (rc != SQLITE_DONE) {
        return databaseError(db);
    }
    ExecuteSummary summary;
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so a statement
    // of another kind would repeat an older count.
    if (sqlite3_total_changes64(db) != changesBefore) {
        summary.rowsAffected = sqlite3_changes64(db);
    }
    // Zero is the value set before the statement ran, so it is read as no insert.
    if (const auto id = sqlite3_last_insert_rowid(db); id != 0) {
        summary.lastInsertId = id;
    }
    return summary;
}

}  // namespace vk
