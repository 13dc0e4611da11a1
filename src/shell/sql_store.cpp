#include "shell/sql_store.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <optional>
#include <thread>
#include <variant>

#include "base/log.h"

namespace vk {
namespace {

Error refusedName(std::string_view db) {
    return fail("The database \"" + std::string(db) +
                "\" cannot be opened; pages may open only \"" + std::string(kDatabaseName) + "\"");
}

// A connection as pages get it, with the reason it is only read, if it is.
struct PageConnection {
    SqlConnection connection;
    std::optional<DatabaseFailure> readOnly;
};

// Opens the file, brings its schema forward and fences the connection in. A database
// that a newer release has changed is neither migrated nor switched to another journal:
// it is opened to be read only, and the file stays as it was.
std::variant<PageConnection, DatabaseFailure> openForPages(const std::filesystem::path& file,
                                                           const std::vector<Migration>& migrations,
                                                           const SqlStoreOptions& options) {
    auto connected = SqlConnection::connect(file, options.busyTimeout, options.vfs);
    if (auto* failure = std::get_if<DatabaseFailure>(&connected)) {
        return std::move(*failure);
    }
    auto& connection = std::get<SqlConnection>(connected);
    auto unknown = connection.unknownVersions(migrations);
    if (!unknown) {
        return DatabaseFailure{DatabaseProblem::MigrationFailed,
                               "Database migrations could not be read: " + unknown.error()};
    }
    if (!unknown.value().empty()) {
        DatabaseFailure newer{DatabaseProblem::NewerVersion,
                              newerVersionMessage(unknown.value(), migrations)};
        connection.fenceForPages(newer.message);
        return PageConnection{std::move(connection), std::move(newer)};
    }
    if (auto journal = connection.useJournal(); !journal) {
        return DatabaseFailure{DatabaseProblem::CannotOpen,
                               "Could not open the database: " + journal.error()};
    }
    if (auto migrated = connection.migrate(migrations); !migrated) {
        return DatabaseFailure{DatabaseProblem::MigrationFailed, migrated.error()};
    }
    connection.fenceForPages();
    return PageConnection{std::move(connection), std::nullopt};
}

Json problemJson(const DatabaseFailure& failure) {
    return Json{{"code", std::string(problemCode(failure.problem))}, {"message", failure.message}};
}

}  // namespace

// One window's connection and the thread that owns it. Jobs run one after another in
// the order posted; the connection is opened (and migrated) by the first job that needs
// it, and opened again by the next one when that failed.
class SqlStore::Worker {
  public:
    using Job = std::function<void(Worker&)>;

    Worker(const std::filesystem::path& file, const std::vector<Migration>& migrations,
           const SqlStoreOptions& options)
        : file_(file), migrations_(migrations), options_(options) {
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        finish({});
        thread_.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(Job job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // The last job: closes the connection, then calls `afterClose`. Later calls do nothing.
    void finish(std::function<void()> afterClose) {
        {
            std::lock_guard lock(mutex_);
            if (finishing_) {
                return;
            }
            finishing_ = true;
            queue_.push_back([afterClose = std::move(afterClose)](Worker& self) {
                self.connection_.reset();
                self.closed_ = true;
                if (afterClose) {
                    afterClose();
                }
            });
        }
        wake_.notify_one();
    }

    bool done() const { return done_.load(); }

    // On the worker thread: the open connection, opening and migrating it when needed.
    Result<SqlConnection*> connection() {
        if (!connection_) {
            auto opened = openForPages(file_, migrations_, options_);
            if (auto* failure = std::get_if<DatabaseFailure>(&opened)) {
                problem_ = *failure;
                return fail(failure->message);
            }
            auto& page = std::get<PageConnection>(opened);
            problem_ = std::move(page.readOnly);
            connection_.emplace(std::move(page.connection));
        }
        return &*connection_;
    }

    // On the worker thread: how the connection stands, opening it when needed.
    Json status() {
        const auto opened = connection();
        const char* state = !opened ? "failed" : problem_ ? "read_only" : "ready";
        return Json{{"path", file_.string()},
                    {"state", state},
                    {"problem", problem_ ? problemJson(*problem_) : Json(nullptr)}};
    }

  private:
    void run() {
        while (!closed_) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job(*this);
        }
        done_ = true;
    }

    const std::filesystem::path file_;
    const std::vector<Migration>& migrations_;  // owned by the store, which outlives this
    const SqlStoreOptions options_;
    std::optional<SqlConnection> connection_;  // touched only on the worker thread
    // Why the last opening failed, or why the open connection only reads; likewise.
    std::optional<DatabaseFailure> problem_;
    bool closed_ = false;  // likewise

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool finishing_ = false;  // the closing job is queued; nothing is posted after it
    std::atomic<bool> done_{false};
    std::thread thread_;
};

SqlStore::SqlStore(std::filesystem::path file, std::vector<Migration> migrations,
                   SqlStoreOptions options)
    : file_(std::move(file)), migrations_(std::move(migrations)), options_(options) {
    if (options_.reclaimWhenIdleFor.count() > 0) {
        idleWatch_ = std::thread([this] { watchForIdle(); });
    }
}

void SqlStore::watchForIdle() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(idleMutex_);
    while (!stopping_) {
        idleWake_.wait_for(lock, options_.idleCheck, [this] { return stopping_; });
        if (stopping_) {
            return;
        }
        const auto idleFor = Clock::now().time_since_epoch() - Clock::duration(lastUse_.load());
        if (!wroteSinceReclaim_.load() || idleFor < options_.reclaimWhenIdleFor) {
            continue;
        }
        wroteSinceReclaim_ = false;
        lock.unlock();
        ReclaimOptions reclaim;
        reclaim.busyTimeout = options_.busyTimeout;
        reclaim.vfs = options_.vfs;
        reclaim.migrations = &migrations_;
        const auto report = reclaimSpace(file_, reclaim);
        if (!report) {
            log::error("giving disk space back failed: " + report.error());
        } else {
            log::debug("disk space given back: database " +
                       std::to_string(report.value().before.databaseBytes) + " -> " +
                       std::to_string(report.value().after.databaseBytes) + " bytes, log " +
                       std::to_string(report.value().before.logBytes) + " -> " +
                       std::to_string(report.value().after.logBytes) + " bytes");
        }
        lock.lock();
    }
}

Result<SpaceReport> SqlStore::checkpointNow() {
    ReclaimOptions checkpointOnly;
    checkpointOnly.busyTimeout = options_.busyTimeout;
    checkpointOnly.vfs = options_.vfs;
    checkpointOnly.leastFreePages = std::numeric_limits<std::int64_t>::max();
    checkpointOnly.migrations = &migrations_;
    return reclaimSpace(file_, checkpointOnly);
}

SqlStore::~SqlStore() {
    if (idleWatch_.joinable()) {
        {
            std::lock_guard lock(idleMutex_);
            stopping_ = true;
        }
        idleWake_.notify_all();
        idleWatch_.join();
    }
    std::vector<std::unique_ptr<Worker>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [label, worker] : open_) {
            all.push_back(std::move(worker));
        }
        open_.clear();
        for (auto& worker : closing_) {
            all.push_back(std::move(worker));
        }
        closing_.clear();
    }
    all.clear();  // each worker runs what it was given, closes and is joined
}

void SqlStore::post(const std::string& window, std::function<void(Worker&)> job) {
    lastUse_ = std::chrono::steady_clock::now().time_since_epoch().count();
    std::lock_guard lock(mutex_);
    // Workers that have closed are joined here, without a wait: they have nothing left to do.
    std::erase_if(closing_, [](const std::unique_ptr<Worker>& worker) { return worker->done(); });
    auto& slot = open_[window];
    if (!slot) {
        slot = std::make_unique<Worker>(file_, migrations_, options_);
    }
    // Posting under the lock keeps a job from landing behind a closing one.
    slot->post(std::move(job));
}

void SqlStore::retire(const std::string& window, std::function<void()> afterClose) {
    {
        std::lock_guard lock(mutex_);
        const auto found = open_.find(window);
        if (found != open_.end()) {
            found->second->finish(std::move(afterClose));
            closing_.push_back(std::move(found->second));
            open_.erase(found);
            return;
        }
    }
    if (afterClose) {
        afterClose();
    }
}

void SqlStore::onConnection(const std::string& window, std::string_view db, Reply reply,
                            std::function<Result<Json>(SqlConnection&)> work) {
    if (db != kDatabaseName) {
        reply(refusedName(db));
        return;
    }
    post(window, [reply = std::move(reply), work = std::move(work)](Worker& worker) {
        auto connection = worker.connection();
        if (!connection) {
            reply(Error{connection.error()});
            return;
        }
        reply(work(*connection.value()));
    });
}

void SqlStore::load(const std::string& window, std::string_view db, Reply reply) {
    onConnection(window, db, std::move(reply),
                 [](SqlConnection&) { return Result<Json>(Json(std::string(kDatabaseName))); });
}

void SqlStore::select(const std::string& window, std::string_view db, std::string query,
                      Json values, Reply reply) {
    onConnection(window, db, std::move(reply),
                 [query = std::move(query), values = std::move(values)](SqlConnection& c) {
                     return c.select(query, values);
                 });
}

void SqlStore::execute(const std::string& window, std::string_view db, std::string query,
                       Json values, Reply reply) {
    onConnection(window, db, std::move(reply),
                 [this, query = std::move(query),
                  values = std::move(values)](SqlConnection& c) -> Result<Json> {
                     auto done = c.execute(query, values);
                     wroteSinceReclaim_ = true;
                     if (!done) {
                         return done.failure();
                     }
                     return done.value().toJson();
                 });
}

void SqlStore::close(const std::string& window, std::string_view db, Reply reply) {
    if (db != kDatabaseName) {
        reply(refusedName(db));
        return;
    }
    retire(window, [reply = std::move(reply)] { reply(Json(nullptr)); });
}

void SqlStore::status(const std::string& window, std::string_view db, Reply reply) {
    if (db != kDatabaseName) {
        reply(refusedName(db));
        return;
    }
    post(window,
         [reply = std::move(reply)](Worker& worker) { reply(Result<Json>(worker.status())); });
}

void SqlStore::closeWindow(const std::string& label) {
    retire(label, {});
}

}  // namespace vk
