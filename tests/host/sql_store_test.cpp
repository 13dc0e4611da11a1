/*
 * Runs the SQL store against SQLite files in a temporary folder and checks what a page gets back
 * for its loads, queries, writes, status requests and closes. The fixture's helpers wrap the
 * store's callback operations in await, so most tests read as a sequence of blocking calls, while
 * the tests of queueing and locking also call the store directly and collect replies themselves. A
 * window label selects a connection with its own queue, so two labels give a test two connections
 * to one file. Tests that compare the file's bytes let the store go out of scope first.
 */
#include "shell/sql_store.h"
#include "lib/migrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "full_disk_vfs.h"
#include "shell/sql_commands.h"
#include "sql_test_support.h"
#include "test_executor.h"

namespace vk {
namespace {

using testing::await;
using testing::fileBytes;
using testing::TempFolder;
using testing::TestExecutor;

const std::string kDb(kDatabaseName);

// An upsert: writing a key again replaces its value instead of failing, so the row counts below
// depend on distinct keys. It takes two values, the key first.
constexpr const char* kInsertSetting =
    "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";

class SqlStoreTest : public ::testing::Test {
  protected:
    // The config folder does not exist when a test starts, so opening the database also has to
    // make it, and its absence shows that nothing was opened.
    std::filesystem::path file() const { return folder_.path() / "config" / "vellumkite.db"; }

    // These helpers block until the reply arrives, which is what lets the lambdas capture their
    // arguments by reference. A test that must do something while an operation is pending cannot
    // use them.
    Result<Json> load(SqlStore& store, const std::string& window, const std::string& db = kDb) {
        return await([&](SqlStore::Reply reply) { store.load(window, db, std::move(reply)); });
    }
    Result<Json> select(SqlStore& store, const std::string& window, const std::string& query,
                        Json values = Json::array()) {
        return await([&](SqlStore::Reply reply) {
            store.select(window, kDb, query, std::move(values), std::move(reply));
        });
    }
    Result<Json> execute(SqlStore& store, const std::string& window, const std::string& query,
                         Json values = Json::array()) {
        return await([&](SqlStore::Reply reply) {
            store.execute(window, kDb, query, std::move(values), std::move(reply));
        });
    }
    Json status(SqlStore& store, const std::string& window) {
        auto answered =
            await([&](SqlStore::Reply reply) { store.status(window, kDb, std::move(reply)); });
        EXPECT_TRUE(answered.ok()) << answered.error();
        return answered.ok() ? answered.value() : Json();
    }

    TempFolder folder_;
};

// The name is compared as a whole and with its case: another folder, a query part, a missing
// sqlite: prefix or capitals make it a different name. Load, select, execute and close each have
// to refuse it themselves, because a statement opens the database even when no load came before
// it.
TEST_F(SqlStoreTest, RefusesEveryOtherDatabaseName) {
    SqlStore store(file(), vellumkiteMigrations());
    const std::vector<std::string> names = {
        "sqlite:other.db",
        "sqlite:../vellumkite.db",
        "sqlite:/elsewhere/vellumkite.db",
        "vellumkite.db",
        "sqlite:vellumkite.db?mode=memory",
        "sqlite:VELLUMKITE.DB",
        "",
    };
    for (const auto& name : names) {
        const std::string expected = "The database \"" + name +
                                     "\" cannot be opened; pages may open only "
                                     "\"sqlite:vellumkite.db\"";
        std::vector<Result<Json>> results;
        results.push_back(load(store, "main", name));
        results.push_back(await([&](SqlStore::Reply r) {
            store.select("main", name, "SELECT 1", Json::array(), std::move(r));
        }));
        results.push_back(await([&](SqlStore::Reply r) {
            store.execute("main", name, "CREATE TABLE t (a)", Json::array(), std::move(r));
        }));
        results.push_back(
            await([&](SqlStore::Reply r) { store.close("main", name, std::move(r)); }));
        for (const auto& result : results) {
            ASSERT_FALSE(result.ok()) << name;
            EXPECT_EQ(result.error(), expected);
        }
    }
    // Nothing was opened or created.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "config"));
}

TEST_F(SqlStoreTest, OpensMigratesAndAnswersEachWindowFromItsOwnConnection) {
    SqlStore store(file(), vellumkiteMigrations());
    const auto loaded = load(store, "engine");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), kDb);

    // A window that never called load is opened (and migrated) by its first statement.
    const auto written =
        execute(store, "main", kInsertSetting, Json::array({"defaultFormat", "rich"}));
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(written.value(), Json::parse(R"j({"rowsAffected": 1, "lastInsertId": 1})j"));
    const auto read = select(store, "engine", "SELECT key, value FROM settings");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), Json::parse(R"j([{"key": "defaultFormat", "value": "rich"}])j"));

    // A statement's own error is that operation's answer; the connection stays usable.
    const auto refused =
        execute(store, "main", "INSERT INTO settings (key) VALUES (?)", Json::array({"x"}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Database error: NOT NULL constraint failed: settings.value");
    EXPECT_TRUE(select(store, "main", "SELECT 1 AS one").ok());
}

TEST_F(SqlStoreTest, RunsAWindowsStatementsInOrderOnOneWorkerThread) {
    SqlStore store(file(), vellumkiteMigrations());
    ASSERT_TRUE(execute(store, "main", "CREATE TABLE seen (n INTEGER)").ok());

    constexpr int kCount = 300;
    std::mutex mutex;
    std::vector<int> replies;
    std::vector<std::thread::id> threads;
    std::promise<void> allDone;
    for (int i = 0; i < kCount; ++i) {
        // Alternate statement kinds so a reordering between kinds would show.
        const bool read = i % 3 == 2;
        // The number i and the flag read are copied because the reply may run after this turn of
        // the loop is over; the rest is captured by reference and lives until the wait below
        // returns.
        auto reply = [&, i, read](Result<Json> result) {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(result.ok()) << i << ": " << (result.ok() ? "" : result.error());
            // The inserts queued before read i are i minus the reads before it. For i = 5 that is
            // 5 - 5 / 3 = 4, the inserts 0, 1, 3 and 4; a later insert that overtook the read
            // would make it 5.
            if (read && result.ok()) {
                // Every insert queued before this read has run.
                EXPECT_EQ(result.value()[0]["n"], i - i / 3) << i;
            }
            replies.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (static_cast<int>(replies.size()) == kCount) {
                allDone.set_value();
            }
        };
        if (read) {
            store.select("main", kDb, "SELECT COUNT(*) AS n FROM seen", Json::array(), reply);
        } else {
            store.execute("main", kDb, "INSERT INTO seen (n) VALUES (?)", Json::array({i}), reply);
        }
    }
    // This wait has no limit, so a lost reply shows as a hanging test. Once it returns, no reply
    // is left to change the vectors, and they are read without the lock.
    allDone.get_future().wait();

    std::vector<int> inOrder(kCount);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(replies, inOrder);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), kCount);

    // Rowids rise in the order of insertion here, so this reads back the order in which the writes
    // really ran, not just the order of their replies.
    const auto stored = select(store, "main", "SELECT n FROM seen ORDER BY rowid");
    ASSERT_TRUE(stored.ok());
    std::vector<int> numbers;
    for (const auto& row : stored.value()) {
        numbers.push_back(row["n"].get<int>());
    }
    std::vector<int> inserted;
    std::copy_if(inOrder.begin(), inOrder.end(), std::back_inserter(inserted),
                 [](int i) { return i % 3 != 2; });
    EXPECT_EQ(numbers, inserted);
}

TEST_F(SqlStoreTest, ASecondWriterWaitsForTheFirstInsteadOfFailing) {
    SqlStore store(file(), vellumkiteMigrations());
    ASSERT_TRUE(load(store, "panel").ok());
    ASSERT_TRUE(load(store, "main").ok());

    // The panel holds the write lock for a while; the main window's write must wait for it.
    ASSERT_TRUE(execute(store, "panel", "BEGIN IMMEDIATE").ok());
    // BEGIN IMMEDIATE took the write lock at once, where a plain BEGIN would put that off until
    // the first write; the lock stays with the panel's connection until COMMIT.
    ASSERT_TRUE(execute(store, "panel", kInsertSetting, Json::array({"a", "panel"})).ok());
    std::promise<Result<Json>> mainWrite;
    // Called directly rather than through the helper, which would block this thread on a write
    // that cannot finish until this same thread sends the COMMIT.
    store.execute("main", kDb, kInsertSetting, Json::array({"b", "main"}),
                  [&](Result<Json> result) { mainWrite.set_value(std::move(result)); });
    auto pending = mainWrite.get_future();
    // No reply within 300 ms means that the write is still waiting; had it been refused with a
    // lock error, the future would be ready.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_TRUE(execute(store, "panel", "COMMIT").ok());
    const auto written = pending.get();
    EXPECT_TRUE(written.ok()) << written.error();

    // Many writes from two windows at once: none is refused with "database is locked".
    std::atomic<int> failures{0};
    // Each window waits for its own reply before it writes again, so the contention is between the
    // two connections and not within one queue.
    auto writeMany = [&](const std::string& window) {
        for (int i = 0; i < 100; ++i) {
            const auto result = execute(store, window, kInsertSetting,
                                        Json::array({window + std::to_string(i), "v"}));
            if (!result.ok()) {
                ++failures;
                ADD_FAILURE() << window << " " << i << ": " << result.error();
            }
        }
    };
    std::thread first(writeMany, "collect");
    std::thread second(writeMany, "documents");
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    // Keys a and b plus 100 distinct keys from each of two windows: 2 + 200 = 202. A lost write
    // would lower the count.
    EXPECT_EQ(select(store, "main", "SELECT COUNT(*) AS n FROM settings").value()[0]["n"], 202);
}

TEST_F(SqlStoreTest, ClosingRunsWhatWasQueuedAndAWindowCanOpenAgain) {
    SqlStore store(file(), vellumkiteMigrations());
    std::vector<std::string> order;
    std::mutex mutex;
    // The label is copied into the reply because the parameter is gone once note returns, while
    // the reply runs later on the worker thread. A failure is appended to the text, so it would
    // break the comparison below.
    auto note = [&](std::string what) {
        return [&, what](Result<Json> result) {
            std::lock_guard lock(mutex);
            order.push_back(what + (result.ok() ? "" : " failed: " + result.error()));
        };
    };
    store.execute("overlay", kDb, kInsertSetting, Json::array({"lastRegion", "{}"}), note("write"));
    // The write above is not waited for. That its note is there once close has answered shows that
    // close took its place behind it in the queue.
    const auto closed =
        await([&](SqlStore::Reply reply) { store.close("overlay", kDb, std::move(reply)); });
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed.value(), nullptr);
    EXPECT_EQ(order, std::vector<std::string>{"write"});

    // A window that has gone: its last write still lands, after the window is gone.
    std::promise<Result<Json>> lastWrite;
    store.execute("panel", kDb, kInsertSetting, Json::array({"lastAutoCopy", "{}"}),
                  [&](Result<Json> result) { lastWrite.set_value(std::move(result)); });
    // closeWindow has no reply to wait for, so the write's own promise is what tells that it ran.
    // A label that was never opened is accepted as well.
    store.closeWindow("panel");
    store.closeWindow("never-opened");
    const auto landed = lastWrite.get_future().get();
    EXPECT_TRUE(landed.ok()) << landed.error();

    const auto reopened = select(store, "overlay", "SELECT key FROM settings ORDER BY key");
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ(reopened.value(),
              Json::parse(R"j([{"key": "lastAutoCopy"}, {"key": "lastRegion"}])j"));
    EXPECT_TRUE(await([&](SqlStore::Reply reply) {
                    store.close("never-opened", kDb, std::move(reply));
                }).ok());
}

TEST_F(SqlStoreTest, AFailedMigrationReachesThePageAndTheNextLoadTriesAgain) {
    auto migrations = testing::firstMigrations(1);
    // Version 2 creates a table and then fails on its second statement, so a migration that is not
    // undone as a whole would leave the table half behind.
    migrations.push_back(
        {2, "broken", "CREATE TABLE half (a); SELECT * FROM nowhere;", MigrationKind::Up});
    {
        SqlStore store(file(), migrations);
        // The second attempt must end with the same message. Had the first left its table behind,
        // CREATE TABLE would now fail with an error of its own saying that the table exists.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto loaded = load(store, "main");
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(loaded.error(),
                      "Database migration 2 (broken) failed: no such table: nowhere");
        }
        const auto selected = select(store, "main", "SELECT 1 AS one");
        ASSERT_FALSE(selected.ok());
        EXPECT_EQ(selected.error(), "Database migration 2 (broken) failed: no such table: nowhere");
    }
    SqlStore store(file(), vellumkiteMigrations());
    ASSERT_TRUE(load(store, "main").ok());
    EXPECT_EQ(select(store, "main", "SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'half'")
                  .value()[0]["n"],
              0);
}

TEST_F(SqlStoreTest, PagesCannotReachOtherFilesOrChangeHowTheDatabaseIsKept) {
    SqlStore store(file(), vellumkiteMigrations());
    const auto elsewhere = folder_.path() / "elsewhere.db";
    struct Case {
        std::string query;
        std::string error;
    };
    // Each pair holds a statement and the reason it is refused for. The variants matter: lower
    // case, leading comments and a main. prefix must not change the outcome, and a path bound as a
    // value counts like one written in the text.
    const std::vector<Case> refused = {
        {"ATTACH DATABASE '" + elsewhere.string() + "' AS other",
         "attaching a database file is not allowed"},
        {"attach ? as other", "attaching a database file is not allowed"},
        {"DETACH DATABASE other", "detaching a database is not allowed"},
        {"VACUUM", "VACUUM is not allowed"},
        {"VACUUM INTO '" + elsewhere.string() + "'", "VACUUM is not allowed"},
        {"/* tidy up */ -- now\n vacuum main", "VACUUM is not allowed"},
        {"PRAGMA journal_mode = DELETE", "PRAGMA journal_mode is not allowed"},
        {"PRAGMA main.journal_mode = OFF", "PRAGMA journal_mode is not allowed"},
        {"PRAGMA writable_schema = ON", "PRAGMA writable_schema is not allowed"},
        {"PRAGMA temp_store_directory = '" + folder_.path().string() + "'",
         "PRAGMA temp_store_directory is not allowed"},
        {"PRAGMA data_store_directory = '" + folder_.path().string() + "'",
         "PRAGMA data_store_directory is not allowed"},
        {"PRAGMA query_only = 1", "PRAGMA query_only is not allowed"},
        {"PRAGMA user_version = 7", "PRAGMA user_version is not allowed"},
        {"PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA wal_checkpoint is not allowed"},
        {"SELECT load_extension('libm.so.6')", "loading extensions is not allowed"},
    };
    for (const auto& c : refused) {
        // Pages reach the database through both operations; either runs any statement.
        const Json values =
            c.query.starts_with("attach ?") ? Json::array({elsewhere.string()}) : Json::array();
        for (const bool viaSelect : {false, true}) {
            const auto result = viaSelect ? select(store, "main", c.query, values)
                                          : execute(store, "main", c.query, values);
            ASSERT_FALSE(result.ok()) << c.query;
            EXPECT_EQ(result.error(), "Database error: " + c.error) << c.query;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(select(store, "main", "PRAGMA journal_mode").value(),
              Json::parse(R"j([{"journal_mode": "wal"}])j"));

    // What only reads keeps working, and so does what the store itself runs.
    const std::vector<std::string> allowed = {
        "PRAGMA journal_mode",
        "PRAGMA user_version",
        "PRAGMA foreign_keys",
        "PRAGMA table_info(captures)",
        "PRAGMA index_list('captures')",
        "SELECT name FROM pragma_table_info('settings') ORDER BY cid",
        "SELECT COUNT(*) AS n FROM captures WHERE created_at < ? AND pinned = 0",
    };
    for (const auto& query : allowed) {
        const Json values = query.find('?') == std::string::npos
                                ? Json::array()
                                : Json::array({"2024-01-01T00:00:00.000Z"});
        const auto result = select(store, "main", query, values);
        EXPECT_TRUE(result.ok()) << query << ": " << (result.ok() ? "" : result.error());
    }
    EXPECT_TRUE(execute(store, "main", kInsertSetting, Json::array({"retentionDays", "7"})).ok());
}

TEST_F(SqlStoreTest, KeepsTheRollbackJournalWhereTheWriteAheadLogCannotBeUsed) {
    // SQLite's "unix-none" file-system layer cannot share memory between processes, which
    // the write-ahead log needs, as on some network and FUSE mounts.
    SqlStore store(
        file(), vellumkiteMigrations(),
        SqlStoreOptions{.busyTimeout = std::chrono::milliseconds(2000), .vfs = "unix-none"});
    const auto loaded = load(store, "engine");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // Falling back is not reported as a problem: the state is ready, and the journal mode read
    // next is delete, the rollback journal that SQLite removes when a transaction ends.
    EXPECT_EQ(status(store, "engine")["state"], "ready");
    EXPECT_EQ(select(store, "engine", "PRAGMA journal_mode").value(),
              Json::parse(R"j([{"journal_mode": "delete"}])j"));
    ASSERT_TRUE(execute(store, "engine", kInsertSetting, Json::array({"onboarded", "true"})).ok());
    EXPECT_EQ(select(store, "engine", "SELECT value FROM settings WHERE key = 'onboarded'").value(),
              Json::parse(R"j([{"value": "true"}])j"));
    EXPECT_FALSE(std::filesystem::exists(file().string() + "-wal"));
}

TEST_F(SqlStoreTest, TellsAFullDiskApartFromOtherStatementFailures) {
    // The file-system layer must be registered before a store names it in its options, as SQLite
    // looks it up by name when a file is opened.
    testing::FullDiskVfs::install();
    SqlStore store(file(), vellumkiteMigrations(),
                   SqlStoreOptions{.busyTimeout = std::chrono::milliseconds(2000),
                                   .vfs = testing::FullDiskVfs::kName});
    ASSERT_TRUE(execute(store, "overlay", kInsertSetting, Json::array({"onboarded", "true"})).ok());

    // An ordinary failure has an empty code, so a caller can recognise a full disk by the code
    // without reading the message.
    const auto broken = execute(store, "overlay", "INSERT INTO no_such_table VALUES (1)");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.errorCode(), "");

    testing::FullDiskVfs::setFull(true);
    // A value of 64 KiB plus its key is more than one SQLite page can hold, whatever the page
    // size, so the write needs further pages and has to ask for space.
    const auto full = execute(store, "overlay", kInsertSetting,
                              Json::array({"lastRegion", std::string(64 * 1024, 'x')}));
    // The switch is static and outlives this test, so it is turned off before the next ASSERT,
    // which could otherwise leave the test with the disk still full.
    testing::FullDiskVfs::setFull(false);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), "Database error: database or disk is full");
    EXPECT_EQ(full.errorCode(), kDiskFullCode);
    // What was kept before stays, and with room again the store writes as before.
    EXPECT_EQ(
        select(store, "overlay", "SELECT value FROM settings WHERE key = 'onboarded'").value(),
        Json::parse(R"j([{"value": "true"}])j"));
    EXPECT_TRUE(execute(store, "overlay", kInsertSetting, Json::array({"lastRegion", "{}"})).ok());
}

TEST_F(SqlStoreTest, SaysWhyADatabaseCannotBeUsedAndLeavesTheFileAsItIs) {
    struct Case {
        std::string label;
        std::function<void()> arrange;
        std::string state;
        Json problem;  // code and message, or null
    };
    const std::string random = [] {
        std::string bytes;
        for (int i = 0; i < 4096; ++i) {
            // A fixed sequence, the same in each run, with values from 0 to 250: it starts 13,
            // 151, 38. An SQLite file begins with the text "SQLite format 3", so the first byte
            // already rules that out.
            bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
        }
        return bytes;
    }();
    // The states failed and read_only both come with a problem but differ in what follows: load
    // fails with the problem's message in the first and succeeds in the second. The message for
    // the folder is built from the system's error text, since that wording is the platform's.
    const std::vector<Case> cases = {
        {"a new database", [] {}, "ready", nullptr},
        {"random bytes",
         [&] {
             std::filesystem::create_directories(file().parent_path());
             std::ofstream(file(), std::ios::binary) << random;
         },
         "failed",
         {{"code", "unreadable"},
          {"message", "Could not open the database: file is not a database"}}},
        {"a configuration folder that cannot be made",
         [&] { std::ofstream(file().parent_path()) << "a file where the folder should be"; },
         "failed",
         {{"code", "cannot_open"},
          {"message", "Could not open the database: " +
                          std::make_error_code(std::errc::not_a_directory).message()}}},
        {"a database a newer release migrated",
         [&] { testing::makeNewerDatabase(file()); },
         "read_only",
         {{"code", "newer_version"},
          {"message",
           "This database was made by a newer version of Vellumkite (its schema is at version "
           "4, this version knows up to 3), so it is only read and nothing is saved to it"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case may have left a file where the configuration folder should be, so the
        // whole tree is cleared rather than the database alone.
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        c.arrange();
        const std::string before = fileBytes(file());
        {
            SqlStore store(file(), vellumkiteMigrations());
            EXPECT_EQ(
                status(store, "engine"),
                (Json{{"path", file().string()}, {"state", c.state}, {"problem", c.problem}}));
            // The operations themselves fail with the message, or work on what is there.
            const auto loaded = load(store, "main");
            EXPECT_EQ(loaded.ok(), c.state != "failed");
            if (!loaded.ok()) {
                EXPECT_EQ(loaded.error(), c.problem["message"]);
            }
        }
        // A new database is left out because opening it creates the file. The store's scope has
        // ended, so anything it writes on closing is counted too.
        if (c.state != "ready") {
            EXPECT_TRUE(fileBytes(file()) == before) << "the file was changed";
        }
    }
}

TEST_F(SqlStoreTest, OnlyReadsADatabaseThatANewerReleaseMigrated) {
    testing::makeNewerDatabase(file());
    const std::string before = fileBytes(file());
    const std::string refusal =
        "This database was made by a newer version of Vellumkite (its schema is at version 4, "
        "this version knows up to 3), so it is only read and nothing is saved to it";
    {
        SqlStore store(file(), vellumkiteMigrations());
        EXPECT_EQ(
            select(store, "main", "SELECT value FROM settings WHERE key = 'defaultFormat'").value(),
            Json::parse(R"j([{"value": "markdown"}])j"));
        // The last statement would write to the store's own table of applied versions; it is
        // refused like a write to a page's data.
        const std::vector<std::string> writes = {
            kInsertSetting,
            "DELETE FROM settings",
            "CREATE TABLE mine (a)",
            "DROP TABLE tags",
            "INSERT INTO vellumkite_migrations (version, description, applied_at) VALUES (5, "
            "'x', 'y')",
        };
        for (const auto& query : writes) {
            const Json values =
                query == kInsertSetting ? Json::array({"onboarded", "true"}) : Json::array();
            for (const bool viaSelect : {false, true}) {
                const auto result = viaSelect ? select(store, "main", query, values)
                                              : execute(store, "main", query, values);
                ASSERT_FALSE(result.ok()) << query;
                // The refusal stands without the usual "Database error: " prefix: the page gets
                // the reason why the database is only read instead of the text of a failed
                // statement.
                EXPECT_EQ(result.error(), refusal) << query;
            }
        }
        // Nor can a page lift the refusal.
        EXPECT_EQ(execute(store, "main", "PRAGMA query_only = 0").error(),
                  "Database error: PRAGMA query_only is not allowed");
        EXPECT_FALSE(execute(store, "main", "DELETE FROM settings").ok());
    }
    EXPECT_TRUE(fileBytes(file()) == before) << "the file was changed";
    EXPECT_FALSE(std::filesystem::exists(file().string() + "-wal"));
}

TEST_F(SqlStoreTest, CommandsAnswerPagesThroughTheRegistry) {
    TestExecutor executor;
    CommandRegistry registry(executor);
    SqlStore store(file(), vellumkiteMigrations());
    registerSqlCommands(registry, store);

    // Dispatch answers through a callback, so the executor is drained on this thread until the
    // reply has filled result. The callback holds a reference to that local, so the lambda must
    // not return before the reply has come.
    auto call = [&](const std::string& name, Json args) {
        std::optional<CommandResult> result;
        registry.dispatch(name, CommandRequest{"main", std::move(args), {}, {}},
                          [&](CommandResult r) { result.emplace(std::move(r)); });
        executor.drainUntil([&] { return result.has_value(); });
        return std::move(*result);
    };
    // ASSERT leaves just this lambda, so a failed command is reported and the calls after it still
    // run.
    auto expectValue = [](const CommandResult& result, const Json& expected) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().value, expected);
    };

    expectValue(call("sql:load", {{"db", kDb}}), kDb);
    expectValue(
        call("sql:execute",
             {{"db", kDb}, {"query", kInsertSetting}, {"values", {"cleaners", "secrets,tone"}}}),
        Json::parse(R"j({"rowsAffected": 1, "lastInsertId": 1})j"));
    // An absent list of values counts as empty.
    expectValue(call("sql:select", {{"db", kDb}, {"query", "SELECT key, value FROM settings"}}),
                Json::parse(R"j([{"key": "cleaners", "value": "secrets,tone"}])j"));
    expectValue(call("sql:status", {{"db", kDb}}),
                {{"path", file().string()}, {"state", "ready"}, {"problem", nullptr}});
    expectValue(call("sql:close", {{"db", kDb}}), nullptr);

    const auto refused = call("sql:select", {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "The database \"sqlite:x.db\" cannot be opened; pages may open only "
              "\"sqlite:vellumkite.db\"");
    EXPECT_FALSE(call("sql:select", {{"db", kDb}}).ok());  // the query is required
}

}  // namespace
}  // namespace vk
