#include "lib/read_cli.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/child_groups.h"
#include "base/folders.h"
#include "base/log.h"
#include "lib/application.h"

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
            request.format = args[++i];
        } else if (arg.starts_with("--format=")) {
            const auto format = arg.substr(9);
            if (!knownFormat(format)) {
                return std::nullopt;
            }
            request.format = format;
        } else if (haveFile || (arg.starts_with("-") && arg != "-")) {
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

int runReadCli(int argc, char** argv, PlatformFactory createPlatform) {
    auto request = parseReadArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::cerr << kReadUsage << '\n';
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(request->file, error)) {
        const auto reason = error ? error.message()
                                  : (std::filesystem::exists(request->file, error)
                                         ? std::string("it is not a regular file")
                                         : std::string("no such file"));
        std::cerr << kReadFailedPrefix << reason << '\n';
        return 1;
    }
    request->file = std::filesystem::absolute(request->file, error);
    auto folders = resolveAppFolders();
    if (!folders) {
        std::cerr << folders.error() << '\n';
        return 1;
    }
    auto platform = createPlatform(argc, argv, PlatformOptions{folders.value().cache});
    if (!platform) {
        std::cerr << kReadNeedsDisplay << '\n';
        return 1;
    }
    endOnTerminationSignals(platform.value()->quitDescriptor());
    Application app(*platform.value(), folders.value());
    if (auto ready = app.setupReader(std::move(*request)); !ready) {
        std::cerr << ready.error() << '\n';
        return 1;
    }
    log::debug("reading a document");
    const int exitCode = app.run();
    endChildGroups();
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(exitCode);
}

}  // namespace vk
