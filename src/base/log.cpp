/*
 * Writes each log line to standard error and, while a file sink is set, to that file too. error
 * and debug both end in write, which holds one mutex for the whole line, so lines from different
 * threads do not mix. alsoToFile installs the sink, closeFile removes it, and writeToFile drops it
 * when rotation fails.
 */
#include "base/log.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace vk::log {
namespace {

struct FileSink {
    std::filesystem::path path;
    std::uintmax_t limit = kFileLimit;
    std::ofstream out;
    std::uintmax_t size = 0;
};

struct State {
    std::mutex mutex;
    std::optional<FileSink> file;
};

// Built on first use, so logging works even from another file's static initialisation.
State& state() {
    static State s;
    return s;
}

std::string utcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Used both for the first opening and after a rotation. Closing a stream that was never open sets
// its fail bit, which clear() removes before the new attempt.
bool openSink(FileSink& sink, std::error_code& ec) {
    sink.out.close();
    sink.out.clear();
    sink.out.open(sink.path, std::ios::app | std::ios::binary);
    if (!sink.out) {
        ec = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    // The file is opened for appending, so bytes from earlier runs count towards the limit. If the
    // size can't be read, counting starts at 0 and logging goes on.
    sink.size =
        std::filesystem::exists(sink.path, ec) ? std::filesystem::file_size(sink.path, ec) : 0;
    if (ec) {
        sink.size = 0;
        ec.clear();
    }
    return true;
}

// Called with the mutex held.
void writeToFile(FileSink& sink, const std::string& line) {
    // With a limit of 1000, a 60-byte line after 950 bytes rotates first, since 1010 is over. The
    // size > 0 test lets a line longer than the limit go into an empty file instead of rotating
    // for nothing.
    if (sink.size > 0 && sink.size + line.size() > sink.limit) {
        sink.out.close();
        std::error_code ec;
        auto old = sink.path;
        old += ".1";
        std::filesystem::rename(sink.path, old, ec);
        if (ec || !openSink(sink, ec)) {
            // The file cannot go on; standard error still has every line.
            state().file.reset();
            // The reset above destroyed the object that sink refers to, so it must not be used
            // after this point. Calling error() in here would lock the mutex a second time.
            return;
        }
    }
    sink.out << line << std::flush;
    sink.size += line.size();
}

void write(std::string_view level, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::cerr << "vellumkite " << level << ": " << message << '\n' << std::flush;
    if (s.file) {
        std::string line = utcNow();
        line.append(" ").append(level).append(": ").append(message).append("\n");
        writeToFile(*s.file, line);
    }
}

}  // namespace

bool debugEnabled() {
    // Read once and kept: changing the variable later in the run has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("VELLUMKITE_LOG");
        return value != nullptr && std::strcmp(value, "debug") == 0;
    }();
    return enabled;
}

void error(std::string_view message) {
    write("error", message);
}

void debug(std::string_view message) {
    if (debugEnabled()) {
        write("debug", message);
    }
}

Result<void> alsoToFile(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return fail("cannot make the log folder " + file.parent_path().string() + ": " +
                    ec.message());
    }
    FileSink sink{file, limit, {}, 0};
    // Opened before the lock is taken and the state changed, so a failure leaves any earlier log
    // file in use.
    if (!openSink(sink, ec)) {
        return fail("cannot write the log file " + file.string());
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file = std::move(sink);
    return {};
}

void closeFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file.reset();
}

}  // namespace vk::log
