/*
 * Walks the arguments once, in any order, and gives up at the first one that doesn't fit. A
 * repeated format is allowed, and the last one wins.
 */
#include "lib/read_arguments.h"

#include <array>
#include <string_view>

namespace vk {
namespace {

constexpr std::array<std::string_view, 4> kFormats{"plain", "markdown", "rich", "visual"};

bool knownFormat(std::string_view format) {
    for (const auto known : kFormats) {
        if (known == format) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ReadJobRequest> parseReadArguments(const std::vector<std::string>& args) {
    ReadJobRequest request;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (arg == "--format") {
            if (i + 1 >= args.size() || !knownFormat(args[i + 1])) {
                return std::nullopt;
            }
            // Steps past the value, which would otherwise be taken for the file on the next round.
            request.format = args[++i];
        } else if (arg.starts_with("--format=")) {
            // Nine is the length of `--format=`; with nothing after it the format is empty and
            // refused.
            const auto format = arg.substr(9);
            if (!knownFormat(format)) {
                return std::nullopt;
            }
            request.format = format;
        } else if (arg == "--long") {
            request.allowLong = true;
        } else if (haveFile || (arg.starts_with("-") && arg != "-")) {
            // Refuses a second file or an unknown option; a lone `-` passes as a file name.
            return std::nullopt;
        } else {
            request.file = arg;
            haveFile = true;
        }
    }
    if (!haveFile) {
        return std::nullopt;
    }
    return request;
}

}  // namespace vk
