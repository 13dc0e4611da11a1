/*
 * Writes the input files of one model run, deletes them when the object that owns their paths is
 * destroyed, and clears away those whose process has died. The process id in each name links the
 * two halves: write() puts it there and removeOrphanedRunFiles reads it back through runFilePid. A
 * change to the names in write() therefore needs the same change in runFilePid, or leftovers stay
 * on disk.
 */
#include "llm/llama_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "base/folders.h"
#include "base/unique_fd.h"

namespace vk {
namespace {

std::atomic<std::uint64_t> runCounter{0};

void removeQuietly(const std::filesystem::path& path) {
    // An empty path means there was no draft or the object was moved from. The error_code overload
    // reports failures without throwing, which matters because the destructor calls this.
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

// The user's text: readable by the user only, never through a link planted in its place.
Result<void> writeWhole(const std::filesystem::path& path, const std::string& text) {
    // A reused pid can meet a leftover of the same name; O_TRUNC empties it, so no old bytes trail
    // the new text.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        return fail(std::generic_category().message(errno));
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(fd.get(), data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::generic_category().message(errno));
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return {};
}

// The pid in a run file's name: prefix, pid, "-", counter, suffix, both numbers plain
// decimal digits; 0 for any other name.
pid_t runFilePid(const std::string& name) {
    for (const auto& [prefix, suffix] :
         {std::pair<std::string_view, std::string_view>{"prompt-", ".txt"},
          {"schema-", ".json"},
          {"draft-", ".txt"}}) {
        std::string_view rest(name);
        if (!rest.starts_with(prefix) || !rest.ends_with(suffix)) {
            continue;
        }
        // No suffix contains the '-' that ends each prefix, so the two cannot overlap and both
        // cuts stay in range: "prompt-123-4.txt" leaves "123-4".
        rest.remove_prefix(prefix.size());
        rest.remove_suffix(suffix.size());
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos) {
            return 0;
        }
        const std::string_view pid = rest.substr(0, dash);
        const std::string_view counter = rest.substr(dash + 1);
        const auto digitsOnly = [](std::string_view text) {
            // The empty test is needed because an empty text has no wrong character either, and it
            // protects pid.front() below.
            return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
        };
        // The host writes no leading zeros; nine digits stay within pid_t.
        if (!digitsOnly(pid) || !digitsOnly(counter) || pid.front() == '0' || pid.size() > 9) {
            return 0;
        }
        pid_t value = 0;
        std::from_chars(pid.data(), pid.data() + pid.size(), value);
        return value;
    }
    return 0;
}

// Only a process that certainly does not exist counts as gone: one owned by another user
// (EPERM) is alive.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests whether the process exists.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void removeOrphanedRunFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file has to be ruled out
        // separately.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        const pid_t pid = runFilePid(it->path().filename().string());
        // 0 marks a name that is not a run file's; passed to kill, it would mean the caller's own
        // process group.
        if (pid > 0 && processGone(pid)) {
            removeQuietly(it->path());
        }
    }
}

Result<LlamaRunFiles> LlamaRunFiles::write(const std::filesystem::path& folder,
                                           const std::string& prompt, const std::string& schema,
                                           const std::optional<std::string>& draft) {
    if (auto made = ensureFolder(folder); !made) {
        return fail(made.error());
    }
    const std::string tag =
        std::to_string(::getpid()) + "-" + std::to_string(runCounter.fetch_add(1));
    // Owning the names first means a failure below still deletes what was written.
    LlamaRunFiles files(folder / ("prompt-" + tag + ".txt"), folder / ("schema-" + tag + ".json"),
                        draft ? folder / ("draft-" + tag + ".txt") : std::filesystem::path());
    if (auto written = writeWhole(files.prompt_, prompt); !written) {
        return fail(written.error());
    }
    if (auto written = writeWhole(files.schema_, schema); !written) {
        return fail(written.error());
    }
    if (draft) {
        if (auto written = writeWhole(files.draft_, *draft); !written) {
            return fail(written.error());
        }
    }
    return files;
}

LlamaRunFiles::LlamaRunFiles(LlamaRunFiles&& other) noexcept
    : prompt_(std::move(other.prompt_)),
      schema_(std::move(other.schema_)),
      draft_(std::move(other.draft_)) {
    // A moved-from path has an unspecified value, so it is cleared by hand; otherwise the source's
    // destructor could delete files the new owner still needs.
    other.prompt_.clear();
    other.schema_.clear();
    other.draft_.clear();
}

LlamaRunFiles::~LlamaRunFiles() {
    removeQuietly(prompt_);
    removeQuietly(schema_);
    removeQuietly(draft_);
}

}  // namespace vk
