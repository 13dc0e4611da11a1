/*
 * Wraps the locked file that a download writes into. open() hands out a PartFile only once it
 * holds the lock on the very file that the path names; then startOver or resumeAtEnd sets the
 * write position, write goes on from there and flush brings the data to disk. The lock ends when
 * the descriptor is closed.
 */
#include "llm/part_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vk {
namespace {

Error systemError(int code) {
    return fail(std::generic_category().message(code));
}

}  // namespace

Result<PartFile> PartFile::open(const std::filesystem::path& path) {
    // A holder may delete or rename the file before it lets go of the lock; the lock then
    // guards a file no longer at `path`, so the open is repeated until the two agree.
    for (int tries = 0; tries < 100; ++tries) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (!fd.valid()) {
            return systemError(errno);
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                return fail(kDownloadBusyMessage);
            }
            return systemError(errno);
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) != 0) {
            return systemError(errno);
        }
        // Device and inode tell whether both are one file. Without this, a holder that had just
        // renamed its part to the model would leave the finished model open here, to be emptied by
        // startOver.
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            return PartFile(std::move(fd), path);
        }
    }
    return fail(kDownloadBusyMessage);
}

Result<std::uint64_t> PartFile::length() const {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) {
        return systemError(errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Result<void> PartFile::startOver() {
    // ftruncate leaves the write position alone; at 5,000,000 without the lseek, the next write
    // would leave that many zero bytes in front.
    if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) < 0) {
        return systemError(errno);
    }
    return {};
}

Result<void> PartFile::resumeAtEnd() {
    if (::lseek(fd_.get(), 0, SEEK_END) < 0) {
        return systemError(errno);
    }
    return {};
}

Result<void> PartFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd_.get(), data, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemError(errno);
        }
        // A write may take less than asked: with 600 of 1,000 bytes done, the loop goes on at byte
        // 600 with 400 left.
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return {};
}

Result<void> PartFile::flush() {
    if (::fdatasync(fd_.get()) != 0) {
        return systemError(errno);
    }
    return {};
}

void PartFile::remove() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace vk
