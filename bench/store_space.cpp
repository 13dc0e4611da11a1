// Disk space after a large retention sweep, before and after the store gives it back: a
// database made as earlier releases made it (no auto-vacuum) with ROWS captures of about
// 4.6 KB, most of them then deleted through the pages' own statement, the write-ahead log
// left as a quit leaves it; then the store's reclaiming (one VACUUM switching the file to
// incremental auto-vacuum), and a second sweep on the switched file (incremental only).
// Built and run by bench/store-space.sh.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "lib/migrations.h"
#include "shell/sql_space.h"
#include "shell/sql_store.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Inserts `rows` captures of about 4.6 KB in one transaction each 10,000 rows.
void fill(sqlite3* db, int rows, int firstId) {
    const std::string tree(4400, 't');
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO captures (id, created_at, kind, format, word_count, "
                             "line_count, block_count, os, model_id, model_version, plain_text, "
                             "tree_json) VALUES (?, ?, 'capture', 'plain', 1, 1, 1, 'linux', "
                             "'qwen3-4b-instruct-2507', 'q4_k_m-1', 'text', ?)",
                             -1, &insert, nullptr),
          db, "prepare");
    for (int i = 0; i < rows; ++i) {
        if (i % 10000 == 0) {
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        }
        sqlite3_bind_int(insert, 1, firstId + i);
        sqlite3_bind_text(insert, 2, "2020-01-01T00:00:00.000Z", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, tree.c_str(), static_cast<int>(tree.size()), SQLITE_STATIC);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
        if (i % 10000 == 9999 || i + 1 == rows) {
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        }
    }
    sqlite3_finalize(insert);
}

void print(const char* when, const SpaceFigures& f) {
    std::printf("%-34s database %8.1f MB, log %8.1f MB, free pages %8lld\n", when,
                static_cast<double>(f.databaseBytes) / 1e6, static_cast<double>(f.logBytes) / 1e6,
                static_cast<long long>(f.freePages));
}

SpaceFigures withFreePages(const std::filesystem::path& file) {
    auto figures = spaceFigures(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) {
        figures.freePages = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return figures;
}

// A retention sweep through the store, as the engine page sends it, then a quit that
// leaves the log (the process ends without closing connections: the handle is leaked).
void sweep(const std::filesystem::path& file, int keep) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr,
                 nullptr);
    const std::string del =
        "DELETE FROM captures WHERE pinned = 0 AND id > " + std::to_string(keep);
    check(sqlite3_exec(db, del.c_str(), nullptr, nullptr, nullptr), db, "sweep");
    // Left open on purpose, as a quit leaves it.
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : "store-space";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "vellumkite.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // As earlier releases made it.
        check(sqlite3_exec(db,
                           "PRAGMA auto_vacuum = NONE; CREATE TABLE made_before (x); "
                           "DROP TABLE made_before",
                           nullptr, nullptr, nullptr),
              db, "av");
        sqlite3_close(db);
        SqlStore store(file, vellumkiteMigrations());  // migrates on first use
        std::promise<void> done;
        store.load("engine", kDatabaseName, [&](Result<Json>) { done.set_value(); });
        done.get_future().wait();
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    fill(db, rows, 1);
    sqlite3_close(db);
    print("filled:", withFreePages(file));

    sweep(file, rows / 100);
    print("after the sweep and a quit:", withFreePages(file));
    auto started = Clock::now();
    auto report = reclaimSpace(file, {});
    if (!report) {
        std::fprintf(stderr, "reclaim failed: %s\n", report.error().c_str());
        return 1;
    }
    print(report.value().switchedToIncremental ? "given back (one full VACUUM):" : "given back:",
          report.value().after);
    std::printf("  took %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());

    // A second sweep on the switched file: incremental only.
    db = nullptr;
    sqlite3_open(file.c_str(), &db);
    fill(db, rows, rows + 1);
    sqlite3_close(db);
    sweep(file, rows);
    print("refilled, swept again, quit:", withFreePages(file));
    started = Clock::now();
    report = reclaimSpace(file, {});
    if (!report) {
        std::fprintf(stderr, "reclaim failed: %s\n", report.error().c_str());
        return 1;
    }
    print(report.value().switchedToIncremental ? "given back (one full VACUUM):"
                                               : "given back (incremental):",
          report.value().after);
    std::printf("  took %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());
    std::filesystem::remove_all(folder);
    return 0;
}
