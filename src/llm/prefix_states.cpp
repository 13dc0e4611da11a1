// Saved prompt-prefix states: checking, placing, discarding and dropping them under the
// folder's lock (the design is described in prefix_states.h).
#include "llm/prefix_states.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/folders.h"
#include "base/json.h"
#include "base/log.h"
#include "base/unique_fd.h"
#include "llm/file_digest.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStateSuffix = ".state";
constexpr std::string_view kRecordSuffix = ".json";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr const char* kLockName = ".lock";
constexpr std::size_t kNameLength = 64;
constexpr off_t kMaxRecordBytes = 64 * 1024;

std::atomic<std::uint64_t> draftCounter{0};

std::string systemError(int code) {
    return std::generic_category().message(code);
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

fs::path stateFile(const fs::path& folder, const std::string& name) {
    return folder / (name + std::string(kStateSuffix));
}

fs::path recordFile(const fs::path& folder, const std::string& name) {
    return folder / (name + std::string(kRecordSuffix));
}

void removeEntry(const fs::path& folder, const std::string& name) {
    removeQuietly(stateFile(folder, name));
    removeQuietly(recordFile(folder, name));
}

// The folder's lock, held while states are checked, placed or removed, so no run ever
// sees a state without the record that belongs to it. Never held while a program runs.
class FolderLock {
  public:
    static std::optional<FolderLock> take(const fs::path& folder) {
        UniqueFd fd(
            ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.valid()) {
            return std::nullopt;
        }
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                return std::nullopt;
            }
        }
        return FolderLock(std::move(fd));
    }

  private:
    explicit FolderLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;  // closing it releases the lock
};

// A regular file opened for reading, never through a link.
UniqueFd openRegular(const fs::path& path, struct stat& info) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return UniqueFd();
    }
    return fd;
}

std::optional<std::string> readRecord(const fs::path& path) {
    struct stat info {};
    const UniqueFd fd = openRegular(path, info);
    if (!fd.valid() || info.st_size > kMaxRecordBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return text;
}

Json recordOf(const PrefixKey& key, std::uintmax_t size, const std::string& sha256) {
    return Json{{"model", key.model},     {"program", key.program},
                {"context", key.context}, {"prefix", sha256OfText(key.prefix)},
                {"size", size},           {"sha256", sha256}};
}

// The record of `name`, if it is whole and belongs to `key`.
std::optional<Json> matchingRecord(const fs::path& folder, const std::string& name,
                                   const PrefixKey& key) {
    const auto text = readRecord(recordFile(folder, name));
    if (!text) {
        return std::nullopt;
    }
    const Json record = Json::parse(*text, nullptr, false);
    if (!record.is_object() || !record.contains("size") || !record["size"].is_number_unsigned() ||
        !record.contains("sha256") || !record["sha256"].is_string()) {
        return std::nullopt;
    }
    const Json expected =
        recordOf(key, record["size"].get<std::uintmax_t>(), record["sha256"].get<std::string>());
    if (record != expected) {
        return std::nullopt;
    }
    return record;
}

std::optional<PrefixState> checkedState(const fs::path& folder, const std::string& name,
                                        const PrefixKey& key) {
    const auto record = matchingRecord(folder, name, key);
    if (!record) {
        return std::nullopt;
    }
    const fs::path file = stateFile(folder, name);
    struct stat info {};
    const UniqueFd fd = openRegular(file, info);
    if (!fd.valid() || static_cast<std::uintmax_t>(info.st_size) != (*record)["size"]) {
        return std::nullopt;
    }
    auto digest = sha256OfFile(fd.get());
    if (!digest || digest.value() != (*record)["sha256"]) {
        return std::nullopt;
    }
    return PrefixState{file, digest.value()};
}

// The pid in a temporary name ("NAME.state.tmp-PID-N"), 0 for any other name.
pid_t temporaryPid(std::string_view name) {
    const auto mark = name.find(kTemporaryMark);
    if (mark == std::string_view::npos) {
        return 0;
    }
    const std::string_view rest = name.substr(mark + kTemporaryMark.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || pid <= 0 || end == rest.data() + rest.size() ||
        *end != '-') {
        return 0;
    }
    return pid;
}

// Temporary files of a host that was killed while making a state: large, and never placed.
void removeOrphanedDrafts(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = temporaryPid(it->path().filename().native());
        // Only a process that certainly does not exist counts as gone.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
            removeQuietly(it->path());
        }
    }
}

bool isName(std::string_view stem) {
    return stem.size() == kNameLength &&
           stem.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Whether the record of `name` is for another model or program than `key`: such a state
// can never be used again by this installation.
bool forAnotherInstallation(const fs::path& folder, const std::string& name, const PrefixKey& key) {
    const auto text = readRecord(recordFile(folder, name));
    if (!text) {
        return false;
    }
    const Json record = Json::parse(*text, nullptr, false);
    return record.is_object() && (record.value("model", std::string()) != key.model ||
                                  record.value("program", std::string()) != key.program);
}

// Drops the states of other models and programs, then whole states, least recently used
// first, while the folder holds more than `limit`; the state of `key` stays. A state's last
// use is its record's time (touched by every use), else the state's own.
void dropStaleAndBeyond(const fs::path& folder, std::uintmax_t limit, const PrefixKey& key) {
    struct Entry {
        std::uintmax_t bytes = 0;
        std::optional<fs::file_time_type> recordTime;
        fs::file_time_type stateTime = fs::file_time_type::min();
        bool stale = false;
        fs::file_time_type used() const { return recordTime.value_or(stateTime); }
    };
    std::map<std::string, Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) {
            continue;
        }
        const std::string fileName = it->path().filename().string();
        const bool isRecord = fileName.ends_with(kRecordSuffix);
        const std::string stem = it->path().stem().string();
        if ((!isRecord && !fileName.ends_with(kStateSuffix)) || !isName(stem)) {
            continue;
        }
        const auto bytes = it->file_size(fileError);
        const auto time = it->last_write_time(fileError);
        if (fileError) {
            continue;
        }
        Entry& entry = entries[stem];
        entry.bytes += bytes;
        total += bytes;
        if (isRecord) {
            entry.recordTime = time;
            entry.stale = forAnotherInstallation(folder, stem, key);
        } else {
            entry.stateTime = time;
        }
    }
    const std::string keep = key.name();
    std::vector<std::pair<std::string, Entry>> order(entries.begin(), entries.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.second.stale != b.second.stale ? a.second.stale
                                                : a.second.used() < b.second.used();
    });
    for (const auto& [name, entry] : order) {
        if (!entry.stale && total <= limit) {
            break;
        }
        if (name == keep) {
            continue;
        }
        removeEntry(folder, name);
        total -= entry.bytes;
        log::debug(entry.stale ? "dropped a saved prompt state of another model or program"
                               : "dropped a saved prompt state: the folder was over its limit");
    }
}

}  // namespace

std::string PrefixKey::name() const {
    // Each part with its length in front, so no two keys run together into one text.
    std::string all;
    for (const std::string* part : {&model, &program, &context, &prefix}) {
        all += std::to_string(part->size());
        all += ':';
        all += *part;
    }
    return sha256OfText(all);
}

PrefixStates::Draft::Draft(Draft&& other) noexcept
    : key_(std::move(other.key_)), tag_(std::move(other.tag_)), file_(std::move(other.file_)) {
    other.file_.clear();
}

PrefixStates::Draft::~Draft() {
    if (!file_.empty()) {
        removeQuietly(file_);
    }
}

std::optional<PrefixState> PrefixStates::find(const PrefixKey& key) const {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) {
        return std::nullopt;
    }
    const auto lock = FolderLock::take(folder_);
    if (!lock) {
        return std::nullopt;
    }
    removeOrphanedDrafts(folder_);
    const std::string name = key.name();
    auto state = checkedState(folder_, name, key);
    if (!state) {
        std::error_code existsError;
        if (fs::exists(fs::symlink_status(stateFile(folder_, name), existsError)) ||
            fs::exists(fs::symlink_status(recordFile(folder_, name), existsError))) {
            log::debug("a saved prompt state failed its check and was removed");
            removeEntry(folder_, name);
        }
        return std::nullopt;
    }
    // Its record's time is its last use, which decides what goes first when space runs out.
    ::utimensat(AT_FDCWD, recordFile(folder_, name).c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return state;
}

Result<PrefixStates::Draft> PrefixStates::draft(const PrefixKey& key) const {
    if (auto made = ensureFolder(folder_); !made) {
        return fail(made.error());
    }
    const std::string tag = std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                            std::to_string(draftCounter.fetch_add(1));
    fs::path file = folder_ / (key.name() + std::string(kStateSuffix) + tag);
    // Left over from an earlier host with the same pid, it would be read as a state.
    removeQuietly(file);
    return Draft(key, tag, std::move(file));
}

Result<PrefixState> PrefixStates::place(Draft draft) const {
    struct stat info {};
    const UniqueFd fd = openRegular(draft.file_, info);
    if (!fd.valid() || info.st_size <= 0) {
        return fail("the program wrote no state");
    }
    auto digest = sha256OfFile(fd.get());
    if (!digest) {
        return fail(digest.error());
    }
    const std::string name = draft.key_.name();
    const std::string record =
        dumpJson(recordOf(draft.key_, static_cast<std::uintmax_t>(info.st_size), digest.value()));
    const fs::path recordDraft = folder_ / (name + std::string(kRecordSuffix) + draft.tag_);
    removeQuietly(recordDraft);  // left over from an earlier host with the same pid
    {
        UniqueFd out(::open(recordDraft.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!out.valid() || ::write(out.get(), record.data(), record.size()) !=
                                static_cast<ssize_t>(record.size())) {
            const std::string error = systemError(errno);
            removeQuietly(recordDraft);
            return fail(error);
        }
    }
    const auto lock = FolderLock::take(folder_);
    if (!lock) {
        const std::string error = systemError(errno);
        removeQuietly(recordDraft);
        return fail(error);
    }
    const fs::path file = stateFile(folder_, name);
    std::error_code ec;
    fs::rename(draft.file_, file, ec);
    if (!ec) {
        draft.file_.clear();
        fs::rename(recordDraft, recordFile(folder_, name), ec);
    }
    if (ec) {
        removeQuietly(recordDraft);
        removeEntry(folder_, name);
        return fail(ec.message());
    }
    dropStaleAndBeyond(folder_, limit_, draft.key_);
    return PrefixState{file, digest.value()};
}

void PrefixStates::discard(const PrefixKey& key, const PrefixState& used) const {
    const auto lock = FolderLock::take(folder_);
    if (!lock) {
        return;
    }
    const std::string name = key.name();
    const auto record = matchingRecord(folder_, name, key);
    if (record && (*record)["sha256"] != used.sha256) {
        return;  // made again by another run since
    }
    removeEntry(folder_, name);
}

}  // namespace vk
