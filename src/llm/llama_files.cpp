#include "llm/llama_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "lib/folders.h"
#include "llm/unique_fd.h"

namespace vk {
namespace {

std::atomic<std::uint64_t> runCounter{0};

void removeQuietly(const std::filesystem::path& path) {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

// The user's text: readable by the user only, never through a link planted in its place.
Result<void> writeWhole(const std::filesystem::path& path, const std::string& text) {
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

}  // namespace

Result<LlamaRunFiles> LlamaRunFiles::write(const std::filesystem::path& folder,
                                           const std::string& prompt, const std::string& schema) {
    if (auto made = ensureFolder(folder); !made) {
        return fail(made.error());
    }
    const std::string tag =
        std::to_string(::getpid()) + "-" + std::to_string(runCounter.fetch_add(1));
    // Owning the names first means a failure below still deletes what was written.
    LlamaRunFiles files(folder / ("prompt-" + tag + ".txt"), folder / ("schema-" + tag + ".json"));
    if (auto written = writeWhole(files.prompt_, prompt); !written) {
        return fail(written.error());
    }
    if (auto written = writeWhole(files.schema_, schema); !written) {
        return fail(written.error());
    }
    return files;
}

LlamaRunFiles::LlamaRunFiles(LlamaRunFiles&& other) noexcept
    : prompt_(std::move(other.prompt_)), schema_(std::move(other.schema_)) {
    other.prompt_.clear();
    other.schema_.clear();
}

LlamaRunFiles::~LlamaRunFiles() {
    removeQuietly(prompt_);
    removeQuietly(schema_);
}

}  // namespace vk
