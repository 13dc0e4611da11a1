#pragma once
// How a user's shell or desktop would run this very program: by its name when the search
// path finds this program under it, else by its full path.
#include <filesystem>
#include <string>

#include "base/folders.h"

namespace vk {

// `program` is this program's file; `name` the name it is installed under. A path with
// characters a shell reads specially is quoted.
std::string invocationOf(const std::filesystem::path& program, const std::string& name,
                         const EnvLookup& env = processEnv);

// The same for the running process (its /proc/self/exe), installed as "vellumkite".
std::string invocationOfThisProgram();

}  // namespace vk
