#pragma once
// What a start of the application asks for, from its command line (nothing in particular,
// or `vellumkite capture [--collect | --repeat]`), and whether this start becomes the
// session's instance or hands the request to the one that runs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/single_instance.h"

namespace vk {

inline constexpr const char* kCaptureUsage = "Usage: vellumkite capture [--collect | --repeat]";

// The request of the arguments after the program's name; nothing when `capture` is given
// with arguments it does not take. Arguments of any other start are the toolkit's.
std::optional<StartRequest> parseStartArguments(const std::vector<std::string>& args);

struct StartClaim {
    // Set when this start ends here: 2 for arguments `capture` does not take, 0 once the
    // running instance took the request, 1 when it did not (the reason is on standard error).
    std::optional<int> exitCode;
    StartRequest request = StartRequest::Show;
    std::unique_ptr<SingleInstance> instance;  // the claimed instance when the start goes on
};

StartClaim claimStart(const std::vector<std::string>& args, SingleInstanceFactory createInstance);

}  // namespace vk
