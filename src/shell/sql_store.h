#pragma once
// The SQL bridge behind the pages' database: one connection per window label to the one
// database file, opened (and migrated) on first use, each with a worker thread of its own
// that runs the window's statements in the order they arrive. Replies come from that
// worker, never from the caller's thread once a statement has been queued. After writes,
// once no statement has run for a while, it gives disk space back (sql_space.h).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/sql_database.h"
#include "shell/sql_space.h"

namespace vk {

// The only database pages may name.
inline constexpr std::string_view kDatabaseName = "sqlite:vellumkite.db";

struct SqlStoreOptions {
    std::chrono::milliseconds busyTimeout{5000};
    std::string vfs;  // SQLite's file-system layer; empty for the default one
    // Once statements have written and then none has run for this long, the log is
    // checkpointed and free pages go back to the disk; zero never does.
    std::chrono::milliseconds reclaimWhenIdleFor{0};
    // How often the store looks whether it is idle.
    std::chrono::milliseconds idleCheck{std::chrono::seconds(15)};
};

class SqlStore {
  public:
    using Reply = std::function<void(Result<Json>)>;

    SqlStore(std::filesystem::path file, std::vector<Migration> migrations,
             SqlStoreOptions options = {});
    ~SqlStore();
    SqlStore(const SqlStore&) = delete;
    SqlStore& operator=(const SqlStore&) = delete;

    // Each operation answers `reply` exactly once: the value, or one message. `db` must be
    // kDatabaseName. A failed opening or migration is answered to the operation that met
    // it, and the next operation of the window tries again.
    void load(const std::string& window, std::string_view db, Reply reply);  // -> db name
    void select(const std::string& window, std::string_view db, std::string query, Json values,
                Reply reply);  // -> rows
    void execute(const std::string& window, std::string_view db, std::string query, Json values,
                 Reply reply);  // -> {rowsAffected, lastInsertId}
    // Closes the window's connection after the statements already queued; answers null.
    void close(const std::string& window, std::string_view db, Reply reply);
    // Opens the window's connection like load, then says how it stands instead of failing:
    // {path, state: "ready" | "read_only" | "failed", problem: null | {code, message}}.
    // The code (problemCode) tells the cases apart; the path is the database file's.
    void status(const std::string& window, std::string_view db, Reply reply);

    // For a window that has gone: its queued statements still run, then its connection
    // closes. Does not wait.
    void closeWindow(const std::string& label);

    // Moves everything in the write-ahead log into the database and cuts the log to
    // nothing, now, on a connection of its own (at quit: the process ends without closing
    // the windows' connections, which would otherwise do it).
    Result<SpaceReport> checkpointNow();

  private:
    class Worker;

    // Queues `job` on the window's worker, starting one when the window has none.
    void post(const std::string& window, std::function<void(Worker&)> job);
    // Checks the database name, then runs `work` on the window's open connection and
    // replies with its result (or with the reason the connection could not be opened).
    void onConnection(const std::string& window, std::string_view db, Reply reply,
                      std::function<Result<Json>(SqlConnection&)> work);
    void retire(const std::string& window, std::function<void()> afterClose);

    std::filesystem::path file_;
    std::vector<Migration> migrations_;
    SqlStoreOptions options_;

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Worker>, std::less<>> open_;
    std::vector<std::unique_ptr<Worker>> closing_;  // draining; joined once done

    void watchForIdle();
    std::atomic<std::int64_t> lastUse_{0};  // steady-clock ticks of the last statement posted
    std::atomic<bool> wroteSinceReclaim_{false};
    std::mutex idleMutex_;
    std::condition_variable idleWake_;
    bool stopping_ = false;  // under idleMutex_
    std::thread idleWatch_;  // only when reclaimWhenIdleFor is set; last, so it starts last
};

}  // namespace vk
