#pragma once
// The arguments of `vellumkite read`: one file, an optional output format, and --long to
// read a document whose structuring is estimated to take more than 10 minutes.
#include <optional>
#include <string>
#include <vector>

#include "documents/read_job.h"

namespace vk {

inline constexpr const char* kReadUsage =
    "Usage: vellumkite read FILE [--format plain|markdown|rich|visual] [--long]";

// The request the arguments after "read" make, or nothing when they are not valid.
std::optional<ReadJobRequest> parseReadArguments(const std::vector<std::string>& args);

}  // namespace vk
