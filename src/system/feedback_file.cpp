/*
 * Writes one feedback message as a small text file, with header lines, a blank line and then the
 * message. saveFeedback makes the folder, finds a free name and writes; the name and the Date line
 * come from the same time, so they agree.
 */
#include "system/feedback_file.h"

#include <fstream>
#include <iomanip>
#include <sstream>

#include "base/folders.h"

namespace vk {
namespace {

std::string utcStamp(std::chrono::system_clock::time_point now, const char* format) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::ostringstream out;
    out << std::put_time(&utc, format);
    return out.str();
}

}  // namespace

Result<std::filesystem::path> saveFeedback(const std::filesystem::path& folder,
                                           const Feedback& feedback,
                                           std::chrono::system_clock::time_point now) {
    if (auto made = ensureFolder(folder); !made) {
        return Error{"cannot save the feedback: " + made.error()};
    }
    // A new name for every message, so nothing earlier is overwritten.
    const std::string stem = "feedback-" + utcStamp(now, "%Y%m%d-%H%M%S");
    std::filesystem::path path;
    // A second message in the same second gets "-1" after the stamp, the next "-2".
    for (int n = 0;; ++n) {
        path = folder / (stem + (n == 0 ? "" : "-" + std::to_string(n)) + ".txt");
        if (!std::filesystem::exists(path)) {
            break;
        }
    }
    std::ofstream out(path);
    out << "Date: " << utcStamp(now, "%Y-%m-%dT%H:%M:%SZ") << '\n'
        << "Version: " << feedback.version << '\n'
        << "OS: " << feedback.os << '\n';
    if (feedback.email && !feedback.email->empty()) {
        out << "Reply to: " << *feedback.email << '\n';
    }
    out << '\n' << feedback.message << '\n';
    // Closing flushes what is still buffered, so the check below sees late write errors as well as
    // a failed open.
    out.close();
    if (!out) {
        return Error{"cannot save the feedback: writing " + path.string() + " failed"};
    }
    return path;
}

}  // namespace vk
