#pragma once
// `vellumkite read FILE [--format plain|markdown|rich|visual]` reads one document through
// the UI's own reading and structuring code in a hidden page, prints the rendered text on
// standard output and exits 0, or prints the failure on standard error and exits 1.
// Progress goes to standard error. It needs a display (xvfb-run provides one).
#include "shell/platform.h"

namespace vk {

inline constexpr const char* kReadNeedsDisplay =
    "vellumkite read needs a display and none was found; run it under a virtual one, as in: "
    "xvfb-run -a vellumkite read FILE";

// `argv[0]` is the subcommand ("read").
int runReadCli(int argc, char** argv, PlatformFactory createPlatform);

}  // namespace vk
