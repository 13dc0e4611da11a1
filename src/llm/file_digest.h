#pragma once
// SHA-256 of a whole file, read from its start in blocks of 1 MiB through one buffer, and of
// a text held in memory.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vk {

inline constexpr std::size_t kDigestBlockSize = 1024 * 1024;

// 64 lowercase hex digits; a read failure gives the system's error text.
Result<std::string> sha256OfFile(int fd);
Result<std::string> sha256OfFile(const std::filesystem::path& path);

// 64 lowercase hex digits.
std::string sha256OfText(std::string_view text);

}  // namespace vk
