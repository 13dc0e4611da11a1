// Benchmark driver for the model services: the download service against a local server,
// the file digest, and the model runner. Built by bench/model-bench.sh against a built core
// library. Prints seconds as plain numbers on standard output.
//   model_main download URL FOLDER SIZE SHA256   -> "<download seconds> <verify seconds>"
//   model_main hash FILE                         -> "<seconds> <digest>"
//   model_main run PROGRAM MODEL FOLDER RUNS ARGS...  -> one line of seconds per run
//   model_main prefix PROGRAM MODEL FOLDER RUNS ARGS...
//       -> "<cold> <making> <warm>": medians of RUNS requests that share a long prefix, run
//          without a saved prefix state, then the first with the prefix declared (it makes
//          the state), then the median of RUNS more that start from it
//   model_main load-args                         -> the flags the host adds to every run
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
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

struct RunnerBench {
    vk::LlamaRunner runner;
    std::vector<std::string> args;
};

// Installs MODEL (argv[3]) as a verified model under FOLDER (argv[4]) and makes a runner for
// PROGRAM (argv[2]) that keeps prefix states in FOLDER/llama-prefixes.
std::optional<RunnerBench> setUp(int argc, char** argv) {
    const std::string program = argv[2];
    const std::filesystem::path model = argv[3];
    const std::filesystem::path folder = argv[4];
    auto digest = vk::sha256OfFile(model);
    if (!digest) {
        std::cerr << digest.error() << '\n';
        return std::nullopt;
    }
    const vk::Manifest manifest{"bench", "1", model.filename().string(), "", 0, digest.value()};
    const auto models = folder / "models";
    const vk::ModelFiles files = vk::modelFiles(models, manifest);
    std::filesystem::create_directories(models);
    std::filesystem::copy_file(model, files.model,
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(files.marker) << digest.value();
    vk::LlamaRunnerSetup setup{
        manifest, models, folder / "llama",
        [program](const char*) -> std::optional<std::string> { return program; }};
    setup.prefixFolder = folder / "llama-prefixes";
    return RunnerBench{vk::LlamaRunner(std::move(setup)),
                       std::vector<std::string>(argv + 6, argv + argc)};
}

const std::string kSchema =
    R"({"type":"object","properties":{"kind":{"enum":["heading","paragraph"]}},)"
    R"("required":["kind"],"additionalProperties":false})";

int run(int argc, char** argv) {
    auto bench = setUp(argc, argv);
    if (!bench) {
        return 1;
    }
    const int runs = std::stoi(argv[5]);
    const std::string prompt = "Group these lines into one block.\n0: Title\n1: Some text\n";
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        auto output = bench->runner.run(vk::LlamaRequest{prompt, kSchema, bench->args});
        if (!output) {
            std::cerr << output.error() << '\n';
            return 1;
        }
        std::cout << secondsSince(start) << '\n';
    }
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int prefix(int argc, char** argv) {
    auto bench = setUp(argc, argv);
    if (!bench) {
        return 1;
    }
    const int runs = std::max(1, std::stoi(argv[5]));
    // Instructions and a worked example that every request repeats, then its own lines.
    std::string shared =
        "You group numbered lines of recognised text into blocks. A block is a heading, a "
        "paragraph, a list, a table, code or a caption. Every line belongs to exactly one "
        "block, blocks keep the order of the lines, and a block never skips a line.\n";
    for (int i = 0; i < 12; ++i) {
        shared += "Example line " + std::to_string(i) +
                  ": a sentence that continues the paragraph above it, with a few more words.\n";
    }
    shared += "Answer with JSON only.\nLines:\n";
    const auto request = [&](int i, bool withPrefix) -> std::optional<double> {
        vk::LlamaRequest r{shared + "0: Title " + std::to_string(i) + "\n1: Some text\n", kSchema,
                           bench->args};
        if (withPrefix) {
            r.prefixLength = static_cast<std::int64_t>(shared.size());  // ASCII
        }
        const auto start = Clock::now();
        auto output = bench->runner.run(r);
        if (!output) {
            std::cerr << output.error() << '\n';
            return std::nullopt;
        }
        return secondsSince(start);
    };
    std::vector<double> cold;
    for (int i = 0; i < runs; ++i) {
        const auto s = request(i, false);
        if (!s) {
            return 1;
        }
        cold.push_back(*s);
    }
    const auto making = request(runs, true);
    if (!making) {
        return 1;
    }
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        const auto s = request(runs + 1 + i, true);
        if (!s) {
            return 1;
        }
        warm.push_back(*s);
    }
    std::cout << median(cold) << ' ' << *making << ' ' << median(warm) << '\n';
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
    if (mode == "prefix" && argc >= 6) {
        return prefix(argc, argv);
    }
    if (mode == "load-args" && argc == 2) {
        // The flags the host adds to every run, for benchmarks that run the program directly.
        for (const auto& arg : vk::kLlamaLoadArgs) {
            std::cout << arg << '\n';
        }
        return 0;
    }
    std::cerr
        << "usage: model_main download URL FOLDER SIZE SHA256 | hash FILE | "
           "run PROGRAM MODEL FOLDER RUNS ARGS... | prefix PROGRAM MODEL FOLDER RUNS ARGS... | "
           "load-args\n";
    return 2;
}
