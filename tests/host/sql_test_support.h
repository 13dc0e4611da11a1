#pragma once
// Helpers for the database tests: a temporary folder that goes away with the test, and
// waiting for a store operation's reply.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>

#include "lib/migrations.h"
#include "shell/sql_database.h"
#include "shell/sql_store.h"

namespace vk::testing {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vk-sql-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("could not make a temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Starts a store operation and waits for its one reply.
inline Result<Json> await(const std::function<void(SqlStore::Reply)>& start) {
    std::promise<Result<Json>> promise;
    auto future = promise.get_future();
    start([&promise](Result<Json> result) { promise.set_value(std::move(result)); });
    return future.get();
}

// The first `count` migrations of the application, for databases made by older releases.
inline std::vector<Migration> firstMigrations(std::size_t count) {
    auto all = vellumkiteMigrations();
    all.resize(std::min(count, all.size()));
    return all;
}

inline SqlConnection openAt(const std::filesystem::path& file) {
    auto opened = SqlConnection::open(file, std::chrono::milliseconds(2000));
    if (!opened) {
        throw std::runtime_error(opened.error());
    }
    return std::move(opened.value());
}

// Runs a statement that must succeed and returns its rows.
inline Json rows(SqlConnection& db, const std::string& query, Json values = Json::array()) {
    auto result = db.select(query, values);
    EXPECT_TRUE(result.ok()) << query << ": " << (result.ok() ? "" : result.error());
    return result.ok() ? result.value() : Json::array();
}

inline ExecuteSummary run(SqlConnection& db, const std::string& query,
                          Json values = Json::array()) {
    auto result = db.execute(query, values);
    EXPECT_TRUE(result.ok()) << query << ": " << (result.ok() ? "" : result.error());
    return result.ok() ? result.value() : ExecuteSummary{};
}

// The whole content of a file, to show that something left it byte for byte as it was.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A database with the application's migrations and one more that a newer release added
// (a table of its own and its record), kept with the rollback journal so that the one
// file holds all of it.
inline void makeNewerDatabase(const std::filesystem::path& file) {
    auto db = openAt(file);
    EXPECT_TRUE(db.migrate(vellumkiteMigrations()).ok());
    run(db, "INSERT INTO settings (key, value) VALUES ('defaultFormat', 'markdown')");
    run(db, "CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    run(db,
        "INSERT INTO vellumkite_migrations (version, description, applied_at) VALUES (4, 'tags', "
        "'2031-01-01T00:00:00.000Z')");
    rows(db, "PRAGMA journal_mode = DELETE");
}

}  // namespace vk::testing
