#include "shell/sql_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <set>

#include "base/folders.h"

namespace vk {

// What pages may do on their connection. SQLite asks it about every action a statement
// takes while the statement is compiled, and about the inner steps of some statements
// while they run; a refused action fails the statement with SQLITE_AUTH, and the reason is
// kept here for the message.
class PageFence {
  public:
    explicit PageFence(std::optional<std::string> readOnlyBecause)
        : readOnlyBecause_(std::move(readOnlyBecause)) {}

    static int authorize(void* self, int action, const char* first, const char* second,
                         const char* /*database*/, const char* /*trigger*/) {
        return static_cast<PageFence*>(self)->check(action, first, second);
    }

    const std::optional<std::string>& readOnlyBecause() const { return readOnlyBecause_; }

    void forget() { refused_.clear(); }
    const std::string& refused() const { return refused_; }

  private:
    int check(int action, const char* first, const char* second) {
        switch (action) {
            case SQLITE_ATTACH:  // VACUUM attaches its copy this way too
                return refuse("attaching a database file is not allowed");
            case SQLITE_DETACH:
                return refuse("detaching a database is not allowed");
            case SQLITE_PRAGMA:
                if (pragmaIsReadOnly(first ? first : "", second != nullptr)) {
                    return SQLITE_OK;
                }
                return refuse(std::string("PRAGMA ") + (first ? first : "") + " is not allowed");
            case SQLITE_FUNCTION:
                if (second && sqlite3_stricmp(second, "load_extension") == 0) {
                    return refuse("loading extensions is not allowed");
                }
                return SQLITE_OK;
            default:
                return SQLITE_OK;
        }
    }

    // Pragmas that only report. Those of the first list take a table or index name, or a
    // limit, as their argument; those of the second list set a value when given one, so
    // only the bare form, which reads it, is allowed.
    static bool pragmaIsReadOnly(const char* name, bool hasArgument) {
        static constexpr std::array kWithArgument = {
            "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
            "integrity_check",   "quick_check",      "table_info", "table_list", "table_xinfo",
        };
        static constexpr std::array kBare = {
            "application_id",  "auto_vacuum",   "busy_timeout",  "cache_size",     "collation_list",
            "compile_options", "data_version",  "database_list", "encoding",       "foreign_keys",
            "freelist_count",  "function_list", "journal_mode",  "module_list",    "page_count",
            "page_size",       "pragma_list",   "query_only",    "schema_version", "synchronous",
            "user_version",
        };
        const auto named = [name](const char* known) { return sqlite3_stricmp(name, known) == 0; };
        if (std::any_of(kWithArgument.begin(), kWithArgument.end(), named)) {
            return true;
        }
        return !hasArgument && std::any_of(kBare.begin(), kBare.end(), named);
    }

    int refuse(std::string why) {
        refused_ = std::move(why);
        return SQLITE_DENY;
    }

    std::optional<std::string> readOnlyBecause_;
    std::string refused_;
};

namespace {

constexpr const char* kStatementError = "Database error: ";
constexpr const char* kOpenError = "Could not open the database: ";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A statement fails when the fence refuses one of its actions (with SQLITE_AUTH, or for a
// function with a plain error), so a refusal noted since it was compiled is the cause.
Error databaseError(sqlite3* db, const PageFence* fence = nullptr) {
    if (fence && !fence->refused().empty()) {
        return fail(kStatementError + fence->refused());
    }
    // A full disk is told apart: what the page was saving may still be of use elsewhere.
    const bool full = (sqlite3_errcode(db) & 0xFF) == SQLITE_FULL;
    return fail(kStatementError + std::string(sqlite3_errmsg(db)), full ? kDiskFullCode : "");
}

// Runs SQL text that may hold several statements; the error is SQLite's own text.
Result<void> runScript(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return fail(std::move(text));
    }
    return {};
}

// True when `tail` holds another statement after the one prepared (comments and
// whitespace do not count).
bool holdsAnotherStatement(sqlite3* db, const char* tail) {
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
        if (next == tail) {
            return false;
        }
        tail = next;
    }
    return false;
}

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

// The statement's first word in upper case, past white space and comments.
std::string firstKeyword(std::string_view sql) {
    std::size_t at = 0;
    while (at < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[at]))) {
            ++at;
        } else if (sql.substr(at, 2) == "--") {
            const auto end = sql.find('\n', at);
            at = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(at, 2) == "/*") {
            const auto end = sql.find("*/", at + 2);
            at = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at]))) {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at]))));
        ++at;
    }
    return word;
}

// Compiles exactly one statement and binds its values; on a fenced connection, refuses
// what pages may not run.
Result<Statement> prepare(sqlite3* db, PageFence* fence, std::string_view query,
                          const Json& values) {
    if (!values.is_null() && !values.is_array()) {
        return fail(kStatementError + std::string("the values must be a list"));
    }
    if (fence) {
        fence->forget();
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, query.data(), static_cast<int>(query.size()), &raw, &tail) !=
        SQLITE_OK) {
        return databaseError(db, fence);
    }
    Statement statement(raw);
    if (!statement) {
        return fail(kStatementError + std::string("the query holds no statement"));
    }
    if (fence) {
        // VACUUM rewrites the whole file (VACUUM INTO writes a copy anywhere); the
        // authorizer would stop it only halfway through, at its inner ATTACH.
        if (firstKeyword(sqlite3_sql(statement.get())) == "VACUUM") {
            return fail(kStatementError + std::string("VACUUM is not allowed"));
        }
        if (fence->readOnlyBecause() && !sqlite3_stmt_readonly(statement.get())) {
            return fail(*fence->readOnlyBecause());
        }
    }
    const std::string rest(tail, query.data() + query.size());
    if (holdsAnotherStatement(db, rest.c_str())) {
        return fail(kStatementError + std::string("only one statement can be run at a time"));
    }
    const std::size_t given = values.is_array() ? values.size() : 0;
    const auto wanted = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement.get()));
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
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return Json(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return Json(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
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

}  // namespace

Json ExecuteSummary::toJson() const {
    return Json{{"rowsAffected", rowsAffected},
                {"lastInsertId", lastInsertId ? Json(*lastInsertId) : Json(nullptr)}};
}

void SqliteCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

std::string_view problemCode(DatabaseProblem problem) {
    switch (problem) {
        case DatabaseProblem::CannotOpen:
            return "cannot_open";
        case DatabaseProblem::Unreadable:
            return "unreadable";
        case DatabaseProblem::MigrationFailed:
            return "migration_failed";
        case DatabaseProblem::NewerVersion:
            return "newer_version";
    }
    return "cannot_open";
}

std::string newerVersionMessage(const std::vector<std::int64_t>& unknown,
                                const std::vector<Migration>& migrations) {
    std::int64_t newest = 0;
    for (const auto& migration : migrations) {
        newest = std::max(newest, migration.version);
    }
    const std::int64_t theirs = unknown.empty() ? newest : unknown.back();
    return "This database was made by a newer version of Vellumkite (its schema is at version " +
           std::to_string(theirs) + ", this version knows up to " + std::to_string(newest) +
           "), so it is only read and nothing is saved to it";
}

SqlConnection::SqlConnection(SqliteHandle db) : db_(std::move(db)) {}
SqlConnection::~SqlConnection() = default;
SqlConnection::SqlConnection(SqlConnection&&) noexcept = default;
SqlConnection& SqlConnection::operator=(SqlConnection&&) noexcept = default;

std::variant<SqlConnection, DatabaseFailure> SqlConnection::connect(
    const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
    const std::string& vfs) {
    const auto cannotOpen = [](std::string why) {
        return DatabaseFailure{DatabaseProblem::CannotOpen, kOpenError + std::move(why)};
    };
    if (file.has_parent_path()) {
        if (auto made = ensureFolder(file.parent_path()); !made) {
            return cannotOpen(made.error());
        }
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   vfs.empty() ? nullptr : vfs.c_str());
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        return cannotOpen(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));

    // SQLite reads the file only when a statement needs it; reading the schema now tells a
    // file that is no database (or a damaged one) from a good one before anything writes.
    if (auto read = runScript(db.get(), "SELECT 1 FROM sqlite_master LIMIT 1"); !read) {
        const int code = sqlite3_errcode(db.get()) & 0xff;
        const bool unreadable = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        return DatabaseFailure{
            unreadable ? DatabaseProblem::Unreadable : DatabaseProblem::CannotOpen,
            kOpenError + read.error()};
    }
    return SqlConnection(std::move(db));
}

Result<SqlConnection> SqlConnection::open(const std::filesystem::path& file,
                                          std::chrono::milliseconds busyTimeout,
                                          const std::string& vfs) {
    auto connected = connect(file, busyTimeout, vfs);
    if (auto* failure = std::get_if<DatabaseFailure>(&connected)) {
        return fail(std::move(failure->message));
    }
    auto& connection = std::get<SqlConnection>(connected);
    if (auto journal = connection.useJournal(); !journal) {
        return fail(kOpenError + journal.error());
    }
    return std::move(connection);
}

Result<std::string> SqlConnection::useJournal() {
    auto modeOf = [](const Result<Json>& rows) -> std::optional<std::string> {
        if (!rows || rows.value().empty() || !rows.value()[0]["journal_mode"].is_string()) {
            return std::nullopt;
        }
        return rows.value()[0]["journal_mode"].get<std::string>();
    };
    // A new database frees its pages incrementally, so space given back after a large
    // deletion never needs a full copy of the file (see sql_space.h).
    if (const auto pages = select("PRAGMA page_count", Json::array());
        pages && !pages.value().empty() && pages.value()[0]["page_count"] == 0) {
        (void)select("PRAGMA auto_vacuum = INCREMENTAL", Json::array());
    }
    // Several windows write to the one file: with a write-ahead log readers never block
    // the writer, and a second writer waits (up to the busy timeout) for the first.
    const auto wal = select("PRAGMA journal_mode = WAL", Json::array());
    const auto walMode = modeOf(wal);
    if (walMode == "wal") {
        return std::string("wal");
    }
    // The log keeps its index in memory shared between processes. Where the file system
    // cannot share it (some network and FUSE mounts), SQLite keeps the journal it had, or
    // fails the change; the rollback journal then does the same job, with writers and
    // readers taking turns on the whole file.
    if (walMode && *walMode != "off" && *walMode != "memory") {
        return *walMode;
    }
    const auto rollback = select("PRAGMA journal_mode = DELETE", Json::array());
    if (auto mode = modeOf(rollback); mode == "delete") {
        return *mode;
    }
    return fail(rollback ? std::string("the journal could not be set up") : rollback.error());
}

void SqlConnection::fenceForPages(std::optional<std::string> readOnlyBecause) {
    sqlite3* db = db_.get();
    if (readOnlyBecause) {
        // SQLite itself refuses every change to the file from now on; the fence keeps the
        // page from turning this off again.
        (void)runScript(db, "PRAGMA query_only = 1");
    }
    // Defensive mode stops the ways of corrupting the file on purpose that SQL offers
    // (writable_schema, writing to shadow tables and raw pages); no database is attached.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    fence_ = std::make_unique<PageFence>(std::move(readOnlyBecause));
    sqlite3_set_authorizer(db, &PageFence::authorize, fence_.get());
}

Result<std::vector<std::int64_t>> SqlConnection::unknownVersions(
    const std::vector<Migration>& migrations) {
    const std::string table = kMigrationTable;
    auto exists = select("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND name = ?",
                         Json::array({table}));
    if (!exists) {
        return Error{exists.error()};
    }
    std::vector<std::int64_t> unknown;
    if (exists.value().empty()) {
        return unknown;
    }
    auto recorded = select("SELECT version FROM " + table + " ORDER BY version", Json::array());
    if (!recorded) {
        return Error{recorded.error()};
    }
    std::set<std::int64_t> known;
    for (const auto& migration : migrations) {
        known.insert(migration.version);
    }
    for (const auto& row : recorded.value()) {
        const auto& version = row["version"];
        if (!version.is_number_integer()) {
            return fail("a recorded migration version is not a whole number");
        }
        if (!known.contains(version.get<std::int64_t>())) {
            unknown.push_back(version.get<std::int64_t>());
        }
    }
    return unknown;
}

Result<void> SqlConnection::migrate(const std::vector<Migration>& migrations) {
    sqlite3* db = db_.get();
    std::vector<const Migration*> ordered;
    for (const auto& migration : migrations) {
        ordered.push_back(&migration);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const Migration* a, const Migration* b) { return a->version < b->version; });
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        if (ordered[i]->version == ordered[i - 1]->version) {
            return fail("Database migration " + std::to_string(ordered[i]->version) +
                        " is listed twice");
        }
    }

    // A newer release's schema is not ours to change: applying an older step to it, or
    // only recording one, could undo what that release relies on.
    auto unknown = unknownVersions(migrations);
    if (!unknown) {
        return fail("Database migrations could not be read: " + unknown.error());
    }
    if (!unknown.value().empty()) {
        return fail(newerVersionMessage(unknown.value(), migrations));
    }

    const std::string table = kMigrationTable;
    if (auto made = runScript(db, "CREATE TABLE IF NOT EXISTS " + table +
                                      " (version INTEGER PRIMARY KEY, description TEXT NOT NULL,"
                                      " applied_at TEXT NOT NULL)");
        !made) {
        return fail("Database migrations could not be read: " + made.error());
    }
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
            if (!sqlite3_get_autocommit(db)) {
                (void)runScript(db, "ROLLBACK");
            }
            return fail(failed + why);
        };
        known = recorded(migration->version);
        if (!known) {
            return rollback(known.error());
        }
        if (known.value()) {
            (void)runScript(db, "COMMIT");
            continue;
        }
        if (auto applied = runScript(db, migration->sql); !applied) {
            return rollback(applied.error());
        }
        if (sqlite3_get_autocommit(db)) {
            return fail(failed + "the migration ended its own transaction");
        }
        auto noted = execute("INSERT INTO " + table +
                                 " (version, description, applied_at) VALUES (?, ?, "
                                 "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))",
                             Json::array({migration->version, migration->description}));
        if (!noted) {
            return rollback(noted.error());
        }
        if (auto committed = runScript(db, "COMMIT"); !committed) {
            return rollback(committed.error());
        }
    }
    return {};
}

Result<Json> SqlConnection::select(std::string_view query, const Json& values) {
    sqlite3* db = db_.get();
    auto prepared = prepare(db, fence_.get(), query, values);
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
            return databaseError(db, fence_.get());
        }
        Json row = Json::object();
        for (int column = 0; column < columns; ++column) {
            auto value = columnValue(statement, column);
            if (!value) {
                return Error{value.error()};
            }
            row[sqlite3_column_name(statement, column)] = std::move(value.value());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<ExecuteSummary> SqlConnection::execute(std::string_view query, const Json& values) {
    sqlite3* db = db_.get();
    auto prepared = prepare(db, fence_.get(), query, values);
    if (!prepared) {
        return Error{prepared.error()};
    }
    // The connection remembers the last id it inserted across statements; clearing it
    // first tells a statement that inserted nothing (an update, an ignored insert) apart.
    sqlite3_set_last_insert_rowid(db, 0);
    const auto changesBefore = sqlite3_total_changes64(db);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(prepared.value().get());
    }
    if (rc != SQLITE_DONE) {
        return databaseError(db, fence_.get());
    }
    ExecuteSummary summary;
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so a statement
    // of another kind would repeat an older count.
    if (sqlite3_total_changes64(db) != changesBefore) {
        summary.rowsAffected = sqlite3_changes64(db);
    }
    if (const auto id = sqlite3_last_insert_rowid(db); id != 0) {
        summary.lastInsertId = id;
    }
    return summary;
}

}  // namespace vk
