#pragma once
// Feedback from the main window's form. There is no feedback service: the message is
// kept in a file in the data folder, and the form tells the user where.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace vk {

struct Feedback {
    std::string message;
    std::optional<std::string> email;
    std::string version;
    std::string os;
};

// Writes the feedback to a new file under `folder`; returns the file's path.
Result<std::filesystem::path> saveFeedback(const std::filesystem::path& folder,
                                           const Feedback& feedback,
                                           std::chrono::system_clock::time_point now);

}  // namespace vk
