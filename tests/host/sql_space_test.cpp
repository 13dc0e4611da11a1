// Disk space given back after a large deletion: the log emptied, the free pages returned
// to the file system (incrementally in a database made now, by one full VACUUM for an
// older one, and only when the disk has room for the copy), and by the store on its own
// once it has been idle after writes.
#include "shell/sql_space.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "sql_test_support.h"

namespace vk {
namespace {

using testing::await;
using testing::TempFolder;

const std::string kDb(kDatabaseName);

Result<Json> execute(SqlStore& store, const std::string& query, Json values = Json::array()) {
    return await([&](SqlStore::Reply reply) {
        store.execute("engine", kDb, query, std::move(values), std::move(reply));
    });
}

// Fills the settings with 2,000 rows of 4 KB, then deletes them, as a retention sweep does.
void fillAndDelete(SqlStore& store) {
    const std::string value(4096, 'v');
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(execute(store, "INSERT INTO settings (key, value) VALUES (?, ?)",
                            Json::array({"k" + std::to_string(i), value}))
                        .ok());
    }
    ASSERT_TRUE(execute(store, "DELETE FROM settings WHERE key LIKE 'k%'").ok());
}

std::int64_t autoVacuumOf(const std::filesystem::path& file) {
    auto db = testing::openAt(file);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.handle(), "PRAGMA auto_vacuum", -1, &raw, nullptr);
    sqlite3_step(raw);
    const auto mode = sqlite3_column_int64(raw, 0);
    sqlite3_finalize(raw);
    return mode;
}

TEST(SqlSpace, ANewDatabaseGivesFreePagesBackIncrementallyAndEmptiesTheLog) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    SqlStore store(file, vellumkiteMigrations());
    fillAndDelete(store);
    EXPECT_EQ(autoVacuumOf(file), 2) << "a database made now frees its pages incrementally";

    const auto report = reclaimSpace(file, {});
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_GT(report.value().before.freePages, 1000);
    EXPECT_GT(report.value().before.logBytes, 8'000'000U);
    EXPECT_FALSE(report.value().switchedToIncremental);
    EXPECT_LT(report.value().after.freePages, 16);
    EXPECT_EQ(report.value().after.logBytes, 0U);
    EXPECT_LT(report.value().after.databaseBytes, 400'000U);
}

TEST(SqlSpace, AnOlderDatabaseIsSwitchedByOneVacuumOnlyWhenTheDiskHasRoom) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    {
        // As earlier releases made it: no auto-vacuum.
        auto db = testing::openAt(file);
        ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA auto_vacuum = NONE; VACUUM;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    }
    SqlStore store(file, vellumkiteMigrations());
    fillAndDelete(store);
    ASSERT_EQ(autoVacuumOf(file), 0);

    ReclaimOptions noRoom;
    noRoom.roomForCopy = 1e12;  // more than any disk has
    const auto skipped = reclaimSpace(file, noRoom);
    ASSERT_TRUE(skipped.ok()) << skipped.error();
    EXPECT_FALSE(skipped.value().switchedToIncremental);
    EXPECT_EQ(skipped.value().after.logBytes, 0U) << "the log is emptied all the same";
    EXPECT_GT(skipped.value().after.freePages, 1000);
    EXPECT_EQ(autoVacuumOf(file), 0);

    const auto switched = reclaimSpace(file, {});
    ASSERT_TRUE(switched.ok()) << switched.error();
    EXPECT_TRUE(switched.value().switchedToIncremental);
    EXPECT_EQ(switched.value().after.freePages, 0);
    EXPECT_LT(switched.value().after.databaseBytes, 400'000U);
    EXPECT_EQ(autoVacuumOf(file), 2);
    // What was kept is still there.
    EXPECT_TRUE(execute(store, "SELECT count(*) FROM settings").ok());
}

TEST(SqlSpace, ADatabaseOfANewerReleaseIsLeftAsItIs) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    {
        SqlStore store(file, vellumkiteMigrations());
        fillAndDelete(store);
    }
    const auto older = testing::firstMigrations(1);  // this release knows less than the file
    ReclaimOptions options;
    options.migrations = &older;
    const auto before = testing::fileBytes(file);
    const auto report = reclaimSpace(file, options);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_TRUE(report.value().leftAsItIs);
    EXPECT_EQ(testing::fileBytes(file), before);
}

TEST(SqlSpace, TheStoreGivesSpaceBackOnceIdleAfterWrites) {
    TempFolder folder;
    const auto file = folder.path() / "vellumkite.db";
    SqlStore store(file, vellumkiteMigrations(),
                   SqlStoreOptions{.vfs = {},
                                   .reclaimWhenIdleFor = std::chrono::milliseconds(50),
                                   .idleCheck = std::chrono::milliseconds(10)});
    fillAndDelete(store);
    // Idle moments during the filling may give space back already; the last one, after
    // the deletion, leaves both files small.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((spaceFigures(file).logBytes > 0 || spaceFigures(file).databaseBytes >= 400'000U) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(spaceFigures(file).logBytes, 0U);
    EXPECT_LT(spaceFigures(file).databaseBytes, 400'000U);
}

}  // namespace
}  // namespace vk
