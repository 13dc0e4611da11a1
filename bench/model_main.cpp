// Benchmark driver for the model services: the download service against a local server,
// the file digest, and the model runner. Built by bench/model-bench.sh against a built core
// library. Prints seconds as plain numbers on standard output.
//   model_main download URL FOLDER SIZE SHA256   -> "<download seconds> <verify seconds>"
//   model_main hash FILE                         -> "<seconds> <digest>"
//   model_main run PROGRAM MODEL FOLDER RUNS ARGS...  -> one line of seconds per run
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "llm/file_digest.h"
#include "llm/llama_runner.h"
#include "llm/model_download.h"
#include "llm/model_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int download(char** argv) {
    const vk::Manifest manifest{"bench", "1", "bench.gguf", argv[2], std::stoull(argv[4]), argv[5]};
    const auto start = Clock::now();
    Clock::time_point verifying = start;
    vk::DownloadOptions options;
    options.onProgress = [&](const vk::ModelProgress& p) {
        if (p.phase == vk::ModelPhase::Verifying) {
            verifying = Clock::now();
        }
    };
    auto status = vk::ModelDownloader(manifest, argv[3], options).download();
    const auto end = Clock::now();
    if (!status) {
        std::cerr << status.error() << '\n';
        return 1;
    }
    std::cout << std::chrono::duration<double>(verifying - start).count() << ' '
              << std::chrono::duration<double>(end - verifying).count() << '\n';
    return 0;
}

int hash(char** argv) {
    const auto start = Clock::now();
    auto digest = vk::sha256OfFile(std::filesystem::path(argv[2]));
    if (!digest) {
        std::cerr << digest.error() << '\n';
        return 1;
    }
    std::cout << secondsSince(start) << ' ' << digest.value() << '\n';
    return 0;
}

int run(int argc, char** argv) {
    const std::string program = argv[2];
    const std::filesystem::path model = argv[3];
    const std::filesystem::path folder = argv[4];
    const int runs = std::stoi(argv[5]);
    const std::vector<std::string> args(argv + 6, argv + argc);

    auto digest = vk::sha256OfFile(model);
    if (!digest) {
        std::cerr << digest.error() << '\n';
        return 1;
    }
    const vk::Manifest manifest{"bench", "1", model.filename().string(), "", 0, digest.value()};
    const auto models = folder / "models";
    const vk::ModelFiles files = vk::modelFiles(models, manifest);
    std::filesystem::create_directories(models);
    std::filesystem::copy_file(model, files.model,
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(files.marker) << digest.value();

    const vk::LlamaRunner runner(vk::LlamaRunnerSetup{
        manifest, models, folder / "llama",
        [program](const char*) -> std::optional<std::string> { return program; }});
    const std::string prompt = "Group these lines into one block.\n0: Title\n1: Some text\n";
    const std::string schema =
        R"({"type":"object","properties":{"kind":{"enum":["heading","paragraph"]}},)"
        R"("required":["kind"],"additionalProperties":false})";
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        auto output = runner.run(vk::LlamaRequest{prompt, schema, args});
        if (!output) {
            std::cerr << output.error() << '\n';
            return 1;
        }
        std::cout << secondsSince(start) << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "download" && argc == 6) {
        return download(argv);
    }
    if (mode == "hash" && argc == 3) {
        return hash(argv);
    }
    if (mode == "run" && argc >= 6) {
        return run(argc, argv);
    }
    std::cerr << "usage: model_main download URL FOLDER SIZE SHA256 | hash FILE | "
                 "run PROGRAM MODEL FOLDER RUNS ARGS...\n";
    return 2;
}
