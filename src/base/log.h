#pragma once
// Logging to standard error. Errors are always written; debug lines only when
// VELLUMKITE_LOG=debug. Callers never pass captured text, prompts or pixels.
#include <string_view>

namespace vk::log {

bool debugEnabled();
void error(std::string_view message);
void debug(std::string_view message);

}  // namespace vk::log
