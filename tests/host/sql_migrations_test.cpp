/*
 * Runs the database migrations on real SQLite files in temporary folders and reads the resulting
 * schema and rows back through SQL. Upgrade tests bring a file to an early version with
 * firstMigrations(n), add rows, and then apply the full list from vellumkiteMigrations().
 * columnsOf and schemaSql turn a schema into plain values that can be compared, and v1Row with
 * kInsertV1 supplies rows that can be inserted at versions 1 to 3. The cases cover a new file,
 * upgrades, the CHECK rules, rollback after a failure, and a file at version 4, which has to stay
 * untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "lib/migrations.h"
#include "shell/sql_database.h"
#include "sql_test_support.h"

namespace vk {
namespace {

using testing::firstMigrations;
using testing::openAt;
using testing::rows;
using testing::run;
using testing::TempFolder;

// A version-1 row: every column but `id`, in table order.
Json v1Row(const std::string& createdAt, const std::string& kind, const std::string& text) {
    // The order has to match the column list of kInsertV1, since values are bound by position. The
    // format sits at index 2, where one test replaces it with its own.
    return Json::array({createdAt, kind, "markdown", 12, 3, 2, "windows", "qwen3-4b-instruct-2507",
                        "q4_k_m-1", text, R"([{"blocks":[],"meta":{}}])"});
}

// Names only version-1 columns, so it also runs on later schemas: pinned falls back to its default
// 0, and source_name and clean_json accept null.
constexpr const char* kInsertV1 =
    "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, "
    "model_id, model_version, plain_text, tree_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Selecting by name rather than with * keeps the result comparable after later migrations add
// columns; id is included so that a renumbered row would show.
constexpr const char* kV1Columns =
    "id, created_at, kind, format, word_count, line_count, block_count, os, model_id, "
    "model_version, plain_text, tree_json";

// Each column as "name type notnull default", in table order.
std::vector<std::string> columnsOf(SqlConnection& db, const std::string& table) {
    std::vector<std::string> out;
    for (const auto& column :
         rows(db, "SELECT * FROM pragma_table_info(?)", Json::array({table}))) {
        // dflt_value is the default as SQL text, so a text default keeps its quotes: kind gives
        // "kind TEXT 1 'capture'". A column without a default has null there and ends in "-".
        out.push_back(
            column["name"].get<std::string>() + " " + column["type"].get<std::string>() + " " +
            std::to_string(column["notnull"].get<int>()) + " " +
            (column["dflt_value"].is_null() ? "-" : column["dflt_value"].get<std::string>()));
    }
    return out;
}

// Covers tables and indexes with their CREATE text. The filter leaves out SQLite's own tables and
// the automatic indexes, whose sql is null; ordering by name makes two results comparable.
Json schemaSql(SqlConnection& db) {
    return rows(db,
                "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS "
                "NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

const std::vector<std::string> kCurrentCaptureColumns = {
    "id INTEGER 0 -",          "created_at TEXT 1 -",
    "kind TEXT 1 'capture'",   "format TEXT 1 -",
    "word_count INTEGER 1 -",  "line_count INTEGER 1 -",
    "block_count INTEGER 1 -", "os TEXT 1 -",
    "model_id TEXT 1 -",       "model_version TEXT 1 -",
    "plain_text TEXT 1 -",     "tree_json TEXT 1 -",
    "pinned INTEGER 1 0",      "source_name TEXT 0 -",
    "clean_json TEXT 0 -",
};

TEST(SqlMigrations, AreTheCompiledInFilesInVersionOrder) {
    const auto migrations = vellumkiteMigrations();
    ASSERT_EQ(migrations.size(), 3u);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {1, "init"}, {2, "pinned"}, {3, "documents and cleaners"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(migrations[i].version, expected[i].first);
        EXPECT_EQ(migrations[i].description, expected[i].second);
        EXPECT_EQ(migrations[i].kind, MigrationKind::Up);
    }
    EXPECT_NE(migrations[0].sql.find("Pixels are never stored"), std::string::npos);
}

TEST(SqlMigrations, BuildTheCurrentSchemaFromAnEmptyFileOnce) {
    TempFolder folder;
    const auto file = folder.path() / "config" / "vellumkite.db";  // folder made on open
    auto db = openAt(file);
    ASSERT_TRUE(db.migrate(vellumkiteMigrations()).ok());

    EXPECT_EQ(columnsOf(db, "captures"), kCurrentCaptureColumns);
    EXPECT_EQ(columnsOf(db, "settings"),
              (std::vector<std::string>{"key TEXT 0 -", "value TEXT 1 -"}));
    const Json indexes = rows(db,
                              "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS "
                              "NOT NULL ORDER BY name");
    EXPECT_EQ(indexes, Json::parse(R"j([
        {"name": "captures_created_at",
         "sql": "CREATE INDEX captures_created_at ON captures (created_at DESC)"
},
        {"name": "captures_pinned",
         "sql": "CREATE INDEX captures_pinned ON captures (pinned) WHERE pinned = 1"}])j"));
    EXPECT_EQ(rows(db, "SELECT version, description FROM vellumkite_migrations ORDER BY version"),
              Json::parse(R"j([{"version": 1, "description": "init"},
                              {"version": 2, "description": "pinned"},
                              {"version": 3, "description": "documents and cleaners"}])j"));
    EXPECT_EQ(rows(db, "PRAGMA journal_mode"), Json::parse(R"j([{"journal_mode": "wal"}])j"));

    // A second start (a new connection) runs nothing again: rerunning migration 1 would
    // fail on the existing tables, and the schema stays as it is.
    const Json before = schemaSql(db);
    auto again = openAt(file);
    auto migrated = again.migrate(vellumkiteMigrations());
    EXPECT_TRUE(migrated.ok()) << (migrated.ok() ? "" : migrated.error());
    EXPECT_EQ(schemaSql(again), before);
    EXPECT_EQ(rows(again, "SELECT COUNT(*) AS n FROM vellumkite_migrations")[0]["n"], 3);
}

TEST(SqlMigrations, BringAVersionOneDatabaseForwardWithEveryRowKept) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    // Filled inside the block and compared after it; leaving the block closes the connection, so
    // the upgrade starts from the file alone.
    Json before;
    {
        auto db = openAt(file);
        ASSERT_TRUE(db.migrate(firstMigrations(1)).ok());
        run(db, kInsertV1, v1Row("2024-01-02T03:04:05.006Z", "capture", "first 'entry'"));
        run(db, kInsertV1, v1Row("2024-02-02T03:04:05.006Z", "session", "second\nentry"));
        run(db, kInsertV1, v1Row("2024-03-02T03:04:05.006Z", "capture", "deleted later"));
        // Id 3 was the highest. A plain rowid table would now take the largest id plus one, 2 + 1
        // = 3, again; a counter that survives the upgrade gives 3 + 1 = 4, as expected at the end.
        run(db, "DELETE FROM captures WHERE id = 3");
        before = rows(db, std::string("SELECT ") + kV1Columns + " FROM captures ORDER BY id");
        ASSERT_EQ(before.size(), 2u);
    }

    auto db = openAt(file);
    ASSERT_TRUE(db.migrate(vellumkiteMigrations()).ok());
    EXPECT_EQ(columnsOf(db, "captures"), kCurrentCaptureColumns);
    EXPECT_EQ(rows(db, std::string("SELECT ") + kV1Columns + " FROM captures ORDER BY id"), before);
    EXPECT_EQ(rows(db, "SELECT pinned, source_name, clean_json FROM captures ORDER BY id"),
              Json::parse(R"j([{"pinned": 0, "source_name": null, "clean_json": null},
                              {"pinned": 0, "source_name": null, "clean_json": null}])j"));
    // The rebuilt table goes on counting where the old one stopped: id 3 was given out
    // (and deleted) before the rebuild, so it is not given out again.
    EXPECT_EQ(run(db, kInsertV1, v1Row("2024-04-02T03:04:05.006Z", "capture", "new")).lastInsertId,
              4);
}

TEST(SqlMigrations, KeepPinnedEntriesOfAVersionTwoDatabase) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    {
        auto db = openAt(file);
        ASSERT_TRUE(db.migrate(firstMigrations(2)).ok());
        run(db, kInsertV1, v1Row("2024-01-02T03:04:05.006Z", "capture", "kept"));
        run(db, kInsertV1, v1Row("2024-01-03T03:04:05.006Z", "capture", "plain"));
        // Version 2 is the first with a pinned column. Only row 1 gets the value, so an upgrade
        // that reset the column to its default would turn this 1 into 0.
        run(db, "UPDATE captures SET pinned = 1 WHERE id = 1");
    }
    auto db = openAt(file);
    ASSERT_TRUE(db.migrate(vellumkiteMigrations()).ok());
    // The INDEXED BY query further down fails when captures_pinned is absent, so it also proves
    // that the index exists after the upgrade.
    EXPECT_EQ(rows(db, "SELECT id, plain_text, pinned FROM captures ORDER BY id"),
              Json::parse(R"j([{"id": 1, "plain_text": "kept", "pinned": 1},
                              {"id": 2, "plain_text": "plain", "pinned": 0}])j"));
    // The partial index holds the pinned rows only.
    EXPECT_EQ(rows(db, "SELECT id FROM captures INDEXED BY captures_pinned WHERE pinned = 1"),
              Json::parse(R"j([{"id": 1}])j"));
}

TEST(SqlMigrations, ChecksRefuseUnknownKindsAndFormatsAtEveryVersion) {
    // Two expectations per pair, because migration 3 adds 'document' to the accepted kinds. 'note'
    // and the format 'html' are refused throughout, and so is 'Capture', as the comparison is
    // case-sensitive.
    struct Case {
        std::string kind;
        std::string format;
        bool acceptedBefore3;
        bool acceptedFrom3;
    };
    const std::vector<Case> cases = {
        {"capture", "plain", true, true},  {"session", "visual", true, true},
        {"document", "rich", false, true}, {"note", "plain", false, false},
        {"capture", "html", false, false}, {"Capture", "plain", false, false},
    };
    // Each version starts in its own folder, so rows and schema from one round cannot affect the
    // next.
    for (std::size_t version = 1; version <= 3; ++version) {
        TempFolder folder;
        auto db = openAt(folder.path() / "vellumkite.db");
        ASSERT_TRUE(db.migrate(firstMigrations(version)).ok());
        for (const auto& c : cases) {
            Json values = v1Row("2024-01-02T03:04:05.006Z", c.kind, "text");
            values[2] = c.format;
            const auto result = db.execute(kInsertV1, values);
            const bool expected = version < 3 ? c.acceptedBefore3 : c.acceptedFrom3;
            EXPECT_EQ(result.ok(), expected)
                << "version " << version << ", " << c.kind << "/" << c.format;
            if (!result.ok()) {
                // Pins the reason: an insert refused for something else, such as a NOT NULL
                // column, would otherwise count as a pass.
                EXPECT_NE(result.error().find("CHECK constraint failed"), std::string::npos)
                    << result.error();
            }
        }
    }
}

TEST(SqlMigrations, AFailedMigrationLeavesTheDatabaseAsItWas) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    auto db = openAt(file);
    ASSERT_TRUE(db.migrate(firstMigrations(1)).ok());
    run(db, kInsertV1, v1Row("2024-01-02T03:04:05.006Z", "capture", "survives"));
    const Json schemaBefore = schemaSql(db);

    auto broken = firstMigrations(1);
    // Version 1 is already recorded and is skipped. The first three statements succeed before the
    // last one fails, so the rollback has to take back a column, deleted rows and a table.
    broken.push_back({2, "broken",
                      "ALTER TABLE captures ADD COLUMN extra INTEGER;\n"
                      "DELETE FROM captures;\n"
                      "CREATE TABLE leftovers (a TEXT);\n"
                      "INSERT INTO nowhere VALUES (1);",
                      MigrationKind::Up});
    // Version 3 is in the list to show that a failure ends the run: the check below finds only
    // version 1 recorded.
    broken.push_back(vellumkiteMigrations()[2]);
    const auto result = db.migrate(broken);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Database migration 2 (broken) failed: no such table: nowhere");

    EXPECT_EQ(schemaSql(db), schemaBefore);
    EXPECT_EQ(rows(db, "SELECT plain_text FROM captures"),
              Json::parse(R"j([{"plain_text": "survives"}])j"));
    EXPECT_EQ(rows(db, "SELECT version FROM vellumkite_migrations"),
              Json::parse(R"j([{"version": 1}])j"));

    // The real migrations still apply afterwards.
    ASSERT_TRUE(db.migrate(vellumkiteMigrations()).ok());
    EXPECT_EQ(columnsOf(db, "captures"), kCurrentCaptureColumns);
}

TEST(SqlMigrations, LeaveADatabaseThatANewerReleaseMigratedAsItIs) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    testing::makeNewerDatabase(file);
    const std::string before = testing::fileBytes(file);

    auto connected = SqlConnection::connect(file, std::chrono::milliseconds(2000));
    ASSERT_TRUE(std::holds_alternative<SqlConnection>(connected));
    auto& db = std::get<SqlConnection>(connected);
    // Versions recorded in the file but absent from the given list: 4 is unknown to a list that
    // ends at 3.
    EXPECT_EQ(db.unknownVersions(vellumkiteMigrations()).value(), std::vector<std::int64_t>{4});
    const auto result = db.migrate(vellumkiteMigrations());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              "This database was made by a newer version of Vellumkite (its schema is at version "
              "4, this version knows up to 3), so it is only read and nothing is saved to it");
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both files' bytes on a
    // mismatch.
    EXPECT_TRUE(testing::fileBytes(file) == before) << "the file was changed";
}

}  // namespace
}  // namespace vk
