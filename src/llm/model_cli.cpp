/*
 * Runs the `model` subcommand without a window: it checks the arguments, resolves the app's
 * folders, then either reads the model's status or downloads the model. Both actions end in a
 * Result<ModelStatus>, which printStatus turns into output and an exit code. Only the status JSON
 * goes to standard output; usage, progress and errors go to standard error, so a script can parse
 * the output.
 */
#include "llm/model_cli.h"

#include <iostream>
#include <string_view>

#include "base/folders.h"
#include "llm/bundled_manifest.h"
#include "llm/model_download.h"
#include "llm/model_folder.h"

namespace vk {
namespace {

constexpr const char* kUsage = "Usage: vellumkite model status|download\n";

int printStatus(const Result<ModelStatus>& status) {
    if (!status) {
        std::cerr << status.error() << '\n';
        return 1;
    }
    std::cout << dumpJson(toJson(status.value())) << '\n';
    std::cout.flush();
    // The flush above forces buffered output out first, so a failed write, such as to a full disk,
    // shows in the stream state and gives 1.
    return std::cout ? 0 : 1;
}

void printProgress(const ModelProgress& progress) {
    if (progress.phase == ModelPhase::Failed) {
        return;  // the failure's message is printed once the command ends
    }
    if (progress.phase != ModelPhase::Downloading) {
        std::cerr << phaseName(progress.phase) << '\n';
        return;
    }
    // Multiplying first keeps the integer division useful: 1 of 3 bytes gives 33, where dividing
    // first would give 0. A total of zero shows 0% instead of dividing by zero.
    const auto percent = progress.total == 0 ? 0 : progress.received * 100 / progress.total;
    std::cerr << "downloading " << percent << "% (" << progress.received << " of " << progress.total
              << " bytes)\n";
}

}  // namespace

int runModelCli(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << kUsage;
        return 1;
    }
    const std::string_view action(argv[1]);
    if (action != "status" && action != "download") {
        std::cerr << kUsage;
        return 1;
    }
    auto folders = resolveAppFolders();
    if (!folders) {
        std::cerr << folders.error() << '\n';
        return 1;
    }
    const auto modelsFolder = folders.value().models();
    if (action == "status") {
        return printStatus(readModelStatus(modelsFolder, bundledManifest()));
    }
    DownloadOptions options;
    options.source = modelSourceOverride();
    options.onProgress = printProgress;
    ModelDownloader downloader(bundledManifest(), modelsFolder, std::move(options));
    return printStatus(downloader.download());
}

}  // namespace vk
