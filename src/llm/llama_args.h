#pragma once
// The arguments pages may pass to the inference program: a fixed allow-list of flags, the
// ones that take a value followed by a number. Nothing else reaches the command line.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vk {

inline constexpr const char* kFlagMissingValueMessage = "A flag is missing its value";

// Checks from first to last; the first fault ends the check with its message.
Result<void> checkLlamaArgs(const std::vector<std::string>& args);

// A 64-bit floating-point number as text: optional sign, then decimal digits with an
// optional point and exponent, or inf, infinity or nan in any case.
bool isNumberText(std::string_view text);

}  // namespace vk
