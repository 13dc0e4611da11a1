/*
 * Checks everything that can fail without a display first, then opens the platform and lets the
 * reader page do the work. Bad arguments give 2, other early failures 1; after that the page's
 * finish command decides the exit code. No instance is claimed, so a reading can run beside the
 * desktop application.
 */
#include "lib/read_cli.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/child_groups.h"
#include "base/folders.h"
#include "base/log.h"
#include "lib/application.h"
#include "lib/read_arguments.h"
#include "lib/run.h"

namespace vk {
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
    // Fixes the path against the current folder now, so a later change of folder can't redirect
    // it.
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
    if (auto ready = app.setupReader(std::move(*request), std::cerr); !ready) {
        std::cerr << ready.error() << '\n';
        return 1;
    }
    log::debug("reading a document");
    // Ends the process and never returns, so neither the application nor the platform is destroyed
    // here.
    runUntilQuit(app);
}

}  // namespace vk
