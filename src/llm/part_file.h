#pragma once
// The download in progress (the ".part" file), opened once and held under an exclusive
// lock for the whole download, so two downloads (two windows, or the app and the command
// line) never write into one file: the second fails at once.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "base/unique_fd.h"

namespace vk {

inline constexpr const char* kDownloadBusyMessage =
    "The model is already being downloaded. Wait for that download to finish.";

class PartFile {
  public:
    // Opens the file, creating it if missing, and takes the lock without waiting.
    static Result<PartFile> open(const std::filesystem::path& path);

    int fd() const { return fd_.get(); }
    const std::filesystem::path& path() const { return path_; }

    Result<std::uint64_t> length() const;
    // Empties the file and writes from its start.
    Result<void> startOver();
    // Writes from the file's current end.
    Result<void> resumeAtEnd();
    Result<void> write(const char* data, std::size_t size);
    Result<void> flush();
    // Deletes the file while the lock is still held; failures are ignored.
    void remove();

  private:
    PartFile(UniqueFd fd, std::filesystem::path path)
        : fd_(std::move(fd)), path_(std::move(path)) {}

    UniqueFd fd_;
    std::filesystem::path path_;
};

}  // namespace vk
