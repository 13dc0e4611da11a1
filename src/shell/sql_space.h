#pragma once
// Giving disk space back after large deletions (a retention sweep of many entries): the
// write-ahead log is checkpointed and cut to nothing, and the free pages of the database
// are returned to the file system. A database made before incremental auto-vacuum was on
// is switched to it by one full VACUUM, done only when the disk has room for a copy of
// the file; after that, freeing pages is incremental and cheap.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/sql_database.h"

namespace vk {

struct SpaceFigures {
    std::uintmax_t databaseBytes = 0;
    std::uintmax_t logBytes = 0;  // the write-ahead log beside it
    std::int64_t freePages = 0;
};

struct SpaceReport {
    SpaceFigures before;
    SpaceFigures after;
    bool switchedToIncremental = false;  // the one full VACUUM ran
    bool leftAsItIs = false;             // not this release's database: nothing was done
};

struct ReclaimOptions {
    std::chrono::milliseconds busyTimeout{5000};
    std::string vfs;
    // Fewer free pages than this are not worth the work.
    std::int64_t leastFreePages = 256;
    // The full VACUUM runs only when the disk has this many times the file's size free.
    double roomForCopy = 2.0;
    // When given, a database that has not recorded exactly these migrations (one a newer
    // release changed, one whose migration failed) is left as it is.
    const std::vector<Migration>* migrations = nullptr;
};

// The database file and its log as they are now; zeros for files that are missing.
SpaceFigures spaceFigures(const std::filesystem::path& file);

// Runs on its own connection; pages' connections may stay open (a writer meanwhile waits
// up to the busy timeout). The journal mode is never changed here. Fails with SQLite's
// reason.
Result<SpaceReport> reclaimSpace(const std::filesystem::path& file, const ReclaimOptions& options);

}  // namespace vk
