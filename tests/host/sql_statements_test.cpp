/*
 * Runs single statements through SqlConnection on a fully migrated database and checks what comes
 * back: bound values, row and type conversion, error texts, and the summary of a write. The
 * fixture gives each test a new file, so row counts and ids start from nothing. rows and run are
 * used where a statement is expected to succeed; tests of refusals call select and execute
 * directly to read the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/migrations.h"
#include "shell/sql_database.h"
#include "sql_test_support.h"

namespace vk {
namespace {

using testing::openAt;
using testing::rows;
using testing::run;
using testing::TempFolder;

class SqlStatements : public ::testing::Test {
  protected:
    SqlStatements() : db_(openAt(folder_.path() / "vellumkite.db")) {
        EXPECT_TRUE(db_.migrate(vellumkiteMigrations()).ok());
    }

    // Declared before db_, which is opened from its path; on destruction the connection then goes
    // first, before the folder.
    TempFolder folder_;
    SqlConnection db_;
};

TEST_F(SqlStatements, BindValuesAsValuesNeverAsSql) {
    const std::vector<std::string> hostile = {
        "'); DROP TABLE settings; --", "x' OR '1'='1", "a\"b;c", "?", "naïve – ünïcode ✓",
    };
    for (const auto& text : hostile) {
        // The text is both key and value. Had the first one run as SQL, settings would be gone and
        // the next insert would fail; the five distinct keys must end as five rows.
        run(db_,
            "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET "
            "value = excluded.value",
            Json::array({text, text}));
        EXPECT_EQ(rows(db_, "SELECT value FROM settings WHERE key = ?", Json::array({text})),
                  Json::array({{{"value", text}}}));
    }
    EXPECT_EQ(rows(db_, "SELECT COUNT(*) AS n FROM settings")[0]["n"], hostile.size());
    // Spliced into the query, this text would match every row; as a bound value it is a key that
    // no row has.
    EXPECT_TRUE(rows(db_, "SELECT value FROM settings WHERE key = ?", Json::array({"' OR 1=1 --"}))
                    .empty());
}

TEST_F(SqlStatements, ReturnRowsKeyedByColumnOrAliasWithTheirTypes) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that integers stay
    // integers. Booleans come back as 1 and 0, and a column without an alias is keyed by its
    // expression text, "1". Comparing the dumped text also fixes the column order and tells 2.0
    // from 2.
    const Json got = rows(db_,
                          "SELECT ? AS whole, ? AS fraction, ? AS text, ? AS absent, ? AS yes, "
                          "? AS no, 9007199254740993 AS big, 2.0 AS real_two, 1",
                          Json::array({42, 1.5, "text", nullptr, true, false}));
    EXPECT_EQ(got.dump(), R"([{"whole":42,"fraction":1.5,"text":"text","absent":null,"yes":1,)"
                          R"("no":0,"big":9007199254740993,"real_two":2.0,"1":1}])");
}

TEST_F(SqlStatements, RefuseWhatCannotBeRunSafely) {
    struct Case {
        const char* label;
        std::string query;
        Json values;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"too few values", "SELECT ? AS a, ? AS b", Json::array({1}),
         "Database error: the statement takes 2 values but 1 was given"},
        {"too many values", "SELECT 1", Json::array({1, 2}),
         "Database error: the statement takes 0 values but 2 were given"},
        {"a list as a value", "SELECT ? AS a", Json::array({Json::array({1})}),
         "Database error: value 1 is an object or an array; only numbers, text, booleans and "
         "null can be bound"},
        {"values not a list", "SELECT ? AS a", Json::object({{"a", 1}}),
         "Database error: the values must be a list"},
        {"a second statement", "SELECT 1; DROP TABLE settings", Json::array(),
         "Database error: only one statement can be run at a time"},
        {"no statement", "  -- nothing\n", Json::array(),
         "Database error: the query holds no statement"},
        {"binary data", "SELECT x'00ff' AS raw", Json::array(),
         "Database error: column \"raw\" holds binary data, which cannot be returned"},
        {"SQL error", "SELECT * FROM nowhere", Json::array(),
         "Database error: no such table: nowhere"},
    };
    for (const auto& c : cases) {
        const auto selected = db_.select(c.query, c.values);
        ASSERT_FALSE(selected.ok()) << c.label;
        EXPECT_EQ(selected.error(), c.error) << c.label;
    }
    // Text after the semicolon counts as a second statement only if it holds one. The next check
    // shows that the refused DROP TABLE did not run either.
    EXPECT_TRUE(db_.select("SELECT 1 AS one; -- a trailing comment", Json::array()).ok());
    EXPECT_EQ(rows(db_, "SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'settings'")[0]["n"],
              1);
}

TEST_F(SqlStatements, ExecuteReportsOnlyWhatTheStatementItselfDid) {
    const char* insert =
        "INSERT INTO captures (created_at, format, word_count, line_count, block_count, os, "
        "model_id, model_version, plain_text, tree_json) VALUES (?, 'plain', 1, 1, 1, 'w', 'm', "
        "'v', ?, '[]')";
    const char* upsert =
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value";
    // A rowsAffected of -1 marks a step that must fail with the CHECK error.
    struct Step {
        const char* label;
        std::string query;
        Json values;
        std::int64_t rowsAffected;
        std::optional<std::int64_t> lastInsertId;
    };
    // The order matters, because SQLite's counters keep their values when a statement does not set
    // them. After the second insert the last row id is still 2 during the update, yet the summary
    // must say null. The final step needs the two captures from the start: without rows no CHECK
    // would be evaluated.
    const std::vector<Step> steps = {
        {"insert", insert, Json::array({"2024-01-01T00:00:00.000Z", "a"}), 1, 1},
        {"second insert", insert, Json::array({"2024-01-02T00:00:00.000Z", "b"}), 1, 2},
        {"update after an insert", "UPDATE captures SET pinned = 1", Json::array(), 2,
         std::nullopt},
        {"upsert that inserts", upsert, Json::array({"k", "1"}), 1, 1},
        {"upsert that updates", upsert, Json::array({"k", "2"}), 1, std::nullopt},
        {"delete of nothing", "DELETE FROM captures WHERE id = 99", Json::array(), 0, std::nullopt},
        {"schema change after a delete", "CREATE TABLE scratch (a)", Json::array(), 0,
         std::nullopt},
        {"a check refusing", "UPDATE captures SET kind = 'note'", Json::array(), -1, std::nullopt},
    };
    for (const auto& step : steps) {
        const auto result = db_.execute(step.query, step.values);
        if (step.rowsAffected < 0) {
            ASSERT_FALSE(result.ok()) << step.label;
            EXPECT_EQ(result.error(),
                      "Database error: CHECK constraint failed: kind IN ('capture', 'session', "
                      "'document')");
            continue;
        }
        ASSERT_TRUE(result.ok()) << step.label << ": " << result.error();
        EXPECT_EQ(result.value().rowsAffected, step.rowsAffected) << step.label;
        EXPECT_EQ(result.value().lastInsertId, step.lastInsertId) << step.label;
    }
    EXPECT_EQ((ExecuteSummary{3, std::nullopt}).toJson().dump(),
              R"({"rowsAffected":3,"lastInsertId":null})");
}

}  // namespace
}  // namespace vk
