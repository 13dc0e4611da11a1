#pragma once
// Logging to standard error and, once a file is given, to a log file a user can find.
// Errors are always written; debug lines only when VELLUMKITE_LOG=debug. Callers never
// pass captured text, prompts or pixels.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vk::log {

// A log file past this size becomes the one old file kept, and a new one starts.
inline constexpr std::uintmax_t kFileLimit = 1024 * 1024;

bool debugEnabled();
void error(std::string_view message);
void debug(std::string_view message);

// From now on every line written also goes to `file` (its folder is made), with the time in
// UTC; when a line would take the file past `limit` bytes, the file is renamed to `file`.1,
// replacing the older one, and a new file starts. Fails with the system's reason, and the
// lines then go to standard error only.
Result<void> alsoToFile(const std::filesystem::path& file, std::uintmax_t limit = kFileLimit);
// Closes the log file; lines go to standard error only.
void closeFile();

}  // namespace vk::log
