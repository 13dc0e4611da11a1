#include "lib/run.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "base/child_groups.h"
#include "base/folders.h"
#include "base/log.h"
#include "lib/application.h"
#include "lib/command_line.h"
#include "lib/instance_claim.h"
#include "lib/read_cli.h"
#include "llm/llama_files.h"
#include "llm/model_cli.h"
#include "ocr/ocr_cli.h"
#include "shell/platform.h"
#include "shell/single_instance.h"

namespace vk {

int run(int argc, char** argv, PlatformFactory createPlatform,
        SingleInstanceFactory createInstance) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << helpText();
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--version") {
        std::cout << versionText();
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "ocr") {
        return runOcrCli(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "model") {
        return runModelCli(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "read") {
        return runReadCli(argc - 1, argv + 1, createPlatform);
    }
    auto folders = resolveAppFolders();
    if (!folders) {
        std::cerr << "error while building Vellumkite: " << folders.error() << '\n';
        return 1;
    }
    // Errors (and debug lines when asked for) also go to a log file a user can find.
    if (auto logging = log::alsoToFile(folders.value().logFile()); !logging) {
        std::cerr << "vellumkite: " << logging.error() << "; logging to standard error only\n";
    }
    // One instance per session: a later start hands its request over and ends, before it
    // opens a display or touches anything the running instance owns.
    auto start = claimStart(std::vector<std::string>(argv + 1, argv + argc), createInstance);
    if (start.exitCode) {
        return *start.exitCode;
    }
    auto platform = createPlatform(argc, argv, PlatformOptions{folders.value().cache});
    if (!platform) {
        std::cerr << platform.error() << '\n';
        return 1;
    }
    // From here on the termination signals end the programs the host starts, then the host.
    endOnTerminationSignals(platform.value()->quitDescriptor());
    // Run files left by an earlier host that was killed during a model run.
    removeOrphanedRunFiles(folders.value().cacheSub(kLlamaFilesFolder));
    Application app(*platform.value(), folders.value());
    if (auto ready = app.setup(); !ready) {
        std::cerr << "error while building Vellumkite: " << ready.error() << '\n';
        return 1;
    }
    app.serveStartRequests(*start.instance, start.request);
    log::debug("started");
    runUntilQuit(app);
}

void runUntilQuit(Application& app) {
    const int exitCode = app.run();
    // Quit ends the process now: background work still running (a model download, say) is
    // not waited for, and nothing it would touch is torn down under it; the programs the
    // host started (an inference program) are killed. The database commits each
    // statement, so nothing is lost.
    endChildGroups();
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(exitCode);
}

}  // namespace vk
