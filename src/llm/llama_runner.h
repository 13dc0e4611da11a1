#pragma once
// One request to the on-device model: checks the arguments against the allow-list and the
// model's status, writes the prompt and schema files, runs the inference program on them
// under a deadline and returns its standard output. A request may name the beginning of
// its prompt that many requests share; the program's state after that prefix is then saved
// once (see prefix_states.h) and later runs start from it instead of evaluating it again.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/result.h"
#include "llm/manifest.h"
#include "llm/prefix_states.h"
#include "llm/utf8_text.h"

namespace vk {

inline constexpr const char* kModelNotInstalledMessage =
    "The on-device model is not installed yet.";
inline constexpr const char* kRuntimeMissingPrefix = "The model runtime is missing: ";
inline constexpr const char* kRuntimeStartPrefix = "cannot start the model runtime: ";
inline constexpr const char* kRuntimeStoppedPrefix = "The model runtime stopped: ";
inline constexpr const char* kRunTimedOutMessage = "Structuring took too long and was stopped.";

inline constexpr const char* kLlamaBinVariable = "VELLUMKITE_LLAMA_BIN";
// The inference program's option naming the draft file (checked decoding: the draft is
// evaluated in batches and kept where the model's own choice agrees; the answer is the one
// plain decoding gives, only sooner).
inline constexpr const char* kLlamaDraftOption = "--draft-file";
// The longest draft a request may carry: far beyond any answer the model writes.
inline constexpr std::size_t kLlamaDraftMaxBytes = 1u << 20;
inline constexpr const char* kLlamaProgramName = "llama-completion";
inline constexpr std::chrono::seconds kLlamaDeadline{180};

// Flags the host adds to every run for how the program loads the model. The weights are
// repacked for the CPU's matrix kernels as they load (llama.cpp's default, named here so a
// change of default cannot slip in): on two cores repacking adds about a second to the load
// and evaluates the prompt about 1.5 times as fast as the weights read in place; it costs
// the memory of a second copy of the weights (see bench/model-latency.sh).
inline const std::vector<std::string> kLlamaLoadArgs{"--repack"};

struct LlamaRequest {
    std::string prompt;
    std::string schema;
    std::vector<std::string> args;
    // How much of `prompt`, in UTF-16 code units (a script string's length), is a fixed
    // prefix shared by many requests; none or 0: the whole prompt is evaluated.
    std::optional<std::int64_t> prefixLength = std::nullopt;
    // The answer the caller expects, if it has one: the program checks it instead of writing
    // every token one by one; the answer stays the model's own.
    std::optional<std::string> draft = std::nullopt;
};

struct LlamaRunnerSetup {
    Manifest manifest;
    std::filesystem::path modelsFolder;
    std::filesystem::path filesFolder;  // the `llama` cache folder
    EnvLookup env = processEnv;         // VELLUMKITE_LLAMA_BIN
    std::chrono::milliseconds deadline = kLlamaDeadline;
    std::filesystem::path prefixFolder = {};  // saved prefix states; empty: none are kept
    std::uintmax_t prefixLimit = kPrefixStatesLimit;
};

// Where the inference program is looked for, in order, when VELLUMKITE_LLAMA_BIN is not
// set: beside `executable` (the build folder), then in ../libexec/vellumkite/ from it (an
// installed package).
std::vector<std::filesystem::path> llamaProgramCandidates(const std::filesystem::path& executable);

// The first of the candidates for `executable` that is a file; the first candidate when
// none is, so that the error names where it was expected.
std::filesystem::path findLlamaProgram(const std::filesystem::path& executable);

// findLlamaProgram for the running executable.
Result<std::filesystem::path> installedLlamaProgram();

// The last line of `text`: split at line feeds, a final line feed ends the last line rather
// than starting an empty one, and the line's own "\n" or "\r\n" is removed.
std::string lastLine(const std::string& text);

class LlamaRunner {
  public:
    // The folders are made absolute here: the program runs in its own folder (see run).
    explicit LlamaRunner(LlamaRunnerSetup setup);

    Result<std::string> run(const LlamaRequest& request) const;

  private:
    LlamaRunnerSetup setup_;
};

}  // namespace vk
