#pragma once
// A document read from the command line (`vellumkite read FILE`): which file and format the
// hidden reader page asks for, and the commands through which that page fetches the file,
// reports progress and hands back its text. Outside such a run the job is empty and the
// commands refuse.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "shell/app_handle.h"
#include "shell/command_registry.h"

namespace vk {

inline constexpr const char* kNoReadJobMessage = "No document is waiting to be read";
inline constexpr const char* kReadFailedPrefix = "The file couldn't be read: ";
inline constexpr const char* kReadPageEnded =
    "The reading stopped: the page that reads documents ended unexpectedly.";

// The largest document the pages read at all (200 MiB).
inline constexpr std::uintmax_t kDocumentSizeLimit = 200ull * 1024 * 1024;

// A document file's whole contents, never more than kDocumentSizeLimit bytes; a failure, a
// larger file included, reads kReadFailedPrefix and why.
Result<Bytes> readDocumentBytes(const std::filesystem::path& file);

struct ReadJobRequest {
    std::filesystem::path file;
    std::string format = "plain";
    bool allowLong = false;  // read it even when structuring is estimated to take long
};

class ReadJob {
  public:
    void set(ReadJobRequest request) {
        std::lock_guard lock(mutex_);
        request_ = std::move(request);
    }
    std::optional<ReadJobRequest> get() const {
        std::lock_guard lock(mutex_);
        return request_;
    }
    // The reading has said its last word; nothing more is written for it.
    void finish() {
        std::lock_guard lock(mutex_);
        request_.reset();
    }

  private:
    mutable std::mutex mutex_;
    std::optional<ReadJobRequest> request_;
};

// Where the reader's text and messages go: standard output and error in the product. A
// stream that is a terminal gets the text with its control characters replaced (see
// terminalSafe); a pipe or a file gets it as read.
struct ReadJobStreams {
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;
    bool errIsTerminal = false;
};

void registerReadJobCommands(CommandRegistry& registry, AppHandle& app, ReadJobStreams streams);

}  // namespace vk
