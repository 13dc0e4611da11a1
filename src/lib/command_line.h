#pragma once
// The program's own command line: what `--help` and `--version` print.
#include <string>

namespace vk {

// One line each: the program's entries, its options and the environment it reads.
std::string helpText();
// "Vellumkite" and the version, on one line.
std::string versionText();

}  // namespace vk
