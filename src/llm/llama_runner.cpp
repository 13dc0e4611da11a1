#include "llm/llama_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <variant>

#include "base/log.h"
#include "llm/child_process.h"
#include "llm/file_digest.h"
#include "llm/llama_args.h"
#include "llm/llama_files.h"
#include "llm/model_folder.h"

namespace vk {
namespace {

// The program reports its thread count on standard error ("n_threads = 4"); the host sets
// no thread limit of its own, so this shows what the program chose for this machine.
void logThreadCount(const std::string& err) {
    if (!log::debugEnabled()) {
        return;
    }
    const auto at = err.find("n_threads = ");
    std::string count = "unknown";
    if (at != std::string::npos) {
        const auto start = at + std::strlen("n_threads = ");
        const auto end = err.find_first_not_of("0123456789", start);
        count = err.substr(start, end - start);
    }
    log::debug("llama-completion ran with " + count + " threads");
}

}  // namespace

std::string lastLine(const std::string& text) {
    std::string_view rest(text);
    if (!rest.empty() && rest.back() == '\n') {
        rest.remove_suffix(1);
        if (!rest.empty() && rest.back() == '\r') {
            rest.remove_suffix(1);
        }
    }
    const auto cut = rest.rfind('\n');
    if (cut != std::string_view::npos) {
        rest.remove_prefix(cut + 1);
    }
    return std::string(rest);
}

std::vector<std::filesystem::path> llamaProgramCandidates(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    return {folder / kLlamaProgramName,
            (folder / ".." / "libexec" / "vellumkite" / kLlamaProgramName).lexically_normal()};
}

Result<std::filesystem::path> installedLlamaProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fail(ec.message());
    }
    return findLlamaProgram(self);
}

std::filesystem::path findLlamaProgram(const std::filesystem::path& executable) {
    const auto candidates = llamaProgramCandidates(executable);
    for (const auto& candidate : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return candidates.front();
}

namespace {

constexpr const char* kPrefixLengthArgument = "command run_llama: argument \"prefixLength\"";
constexpr const char* kDraftArgument = "command run_llama: argument \"draft\"";

// What a saved state's build depends on: the program file and the shared libraries beside
// it ("lib*.so*"), where the runtime's code and its CPU backends live; the program file on
// its own is a small launcher that stays the same from one runtime version to the next.
Result<std::string> programDigest(const std::filesystem::path& program) {
    auto own = sha256OfFile(program);
    if (!own) {
        return own;
    }
    std::vector<std::filesystem::path> libraries;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        if (name.starts_with("lib") && name.find(".so") != std::string::npos &&
            entry.is_regular_file(typeError)) {
            libraries.push_back(entry.path());
        }
    }
    if (ec) {
        return fail(ec.message());
    }
    std::sort(libraries.begin(), libraries.end());
    std::string listing = program.filename().string() + " " + own.value() + "\n";
    for (const auto& library : libraries) {
        auto digest = sha256OfFile(library);
        if (!digest) {
            return fail(library.filename().string() + ": " + digest.error());
        }
        listing += library.filename().string() + " " + digest.value() + "\n";
    }
    return sha256OfText(listing);
}

// The bytes of the prompt that the request's prefix length covers; 0 for no prefix.
Result<std::size_t> prefixBytes(const LlamaRequest& request) {
    if (!request.prefixLength || *request.prefixLength == 0) {
        return std::size_t{0};
    }
    const std::size_t length = utf16Length(request.prompt);
    if (*request.prefixLength < 0 || static_cast<std::uint64_t>(*request.prefixLength) > length) {
        return fail(std::string(kPrefixLengthArgument) + " must be from 0 to " +
                    std::to_string(length) + ", the prompt's length in UTF-16 code units");
    }
    const auto bytes =
        utf8BytesOfUtf16Units(request.prompt, static_cast<std::uint64_t>(*request.prefixLength));
    if (!bytes) {
        return fail(std::string(kPrefixLengthArgument) +
                    " ends inside a character (between the two halves of a surrogate pair)");
    }
    return *bytes;
}

// The context size the request asks for: the value of its last "-c", else "".
std::string contextSize(const std::vector<std::string>& args) {
    std::string value;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-c") {
            value = args[i + 1];
        }
    }
    return value;
}

std::vector<std::string> joined(std::vector<std::string> args,
                                std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

// A run's command line: the model, the prompt and schema files, the draft file when there
// is one, the request's own flags and the host's load flags.
std::vector<std::string> commandLine(const std::filesystem::path& model, const LlamaRunFiles& files,
                                     const std::vector<std::string>& requestArgs) {
    std::vector<std::string> args{"-m",  model.string(),         "-f", files.prompt().string(),
                                  "-jf", files.schema().string()};
    if (!files.draft().empty()) {
        args.insert(args.end(), {kLlamaDraftOption, files.draft().string()});
    }
    args.insert(args.end(), requestArgs.begin(), requestArgs.end());
    args.insert(args.end(), kLlamaLoadArgs.begin(), kLlamaLoadArgs.end());
    return args;
}

// One request's program, files and deadline.
struct Launch {
    const LlamaRunnerSetup& setup;
    const LlamaRequest& request;
    std::filesystem::path program;
    std::filesystem::path folder;  // where the program runs: its own folder
    std::filesystem::path model;
    std::vector<std::string> args;  // the plain run's command line
    std::chrono::steady_clock::time_point deadline;
};

// A state made, no state (the request runs without one), or the end of the request (the
// deadline passed or the program could not start).
using Made = std::variant<std::monostate, PrefixState, ProcessResult>;

// The program runs on the prefix alone, saving its state once the prefix is evaluated,
// and generates one token: the user's text never enters the saved state, and the request
// after it evaluates only what follows the prefix.
Made makeState(const Launch& launch, const PrefixStates& states, const PrefixKey& key) {
    auto draft = states.draft(key);
    if (!draft) {
        log::error("cannot save a prompt state: " + draft.error());
        return {};
    }
    auto files = LlamaRunFiles::write(launch.setup.filesFolder, key.prefix, launch.request.schema);
    if (!files) {
        log::error("cannot save a prompt state: " + files.error());
        return {};
    }
    const auto args = joined(commandLine(launch.model, files.value(), launch.request.args),
                             {"-n", "1", "--prompt-cache", draft.value().file().string()});
    ProcessResult ran = runProcess(launch.program, args, launch.deadline, launch.folder);
    if (ran.kind != ProcessResult::Kind::Exited) {
        return ran;
    }
    if (ran.exitCode != 0) {
        log::error("llama-completion could not save a prompt state (exit code " +
                   std::to_string(ran.exitCode) + "); running without one");
        return {};
    }
    auto placed = states.place(std::move(draft).value());
    if (!placed) {
        log::error("cannot keep a prompt state: " + placed.error());
        return {};
    }
    log::debug("saved a prompt state");
    return placed.value();
}

// The request run from the saved state of its prefix, made first if there is none yet;
// nullopt when it is to run without one. A run that fails from a state has the state
// discarded and leaves the request to run again without it, within the same deadline.
std::optional<ProcessResult> runFromPrefix(const Launch& launch, std::size_t bytes) {
    auto program = programDigest(launch.program);
    if (!program) {
        log::debug("no prompt state: the program cannot be read: " + program.error());
        return std::nullopt;
    }
    const PrefixKey key{launch.setup.manifest.sha256, program.value(),
                        contextSize(launch.request.args), launch.request.prompt.substr(0, bytes)};
    const PrefixStates states(launch.setup.prefixFolder, launch.setup.prefixLimit);
    auto state = states.find(key);
    if (state) {
        log::debug("running from a saved prompt state");
    } else {
        Made made = makeState(launch, states, key);
        if (auto* ended = std::get_if<ProcessResult>(&made)) {
            return std::move(*ended);
        }
        if (!std::holds_alternative<PrefixState>(made)) {
            return std::nullopt;
        }
        state = std::get<PrefixState>(std::move(made));
    }
    ProcessResult ran = runProcess(
        launch.program,
        joined(launch.args, {"--prompt-cache", state->file.string(), "--prompt-cache-ro"}),
        launch.deadline, launch.folder);
    if (ran.kind == ProcessResult::Kind::Exited && ran.exitCode != 0) {
        log::error("llama-completion failed from a saved prompt state (exit code " +
                   std::to_string(ran.exitCode) + "); discarding it and running without it");
        states.discard(key, *state);
        return std::nullopt;
    }
    return ran;
}

std::filesystem::path absoluteOrAsIs(const std::filesystem::path& path) {
    std::error_code ec;
    auto made = path.empty() ? path : std::filesystem::absolute(path, ec);
    return ec ? path : made;
}

}  // namespace

LlamaRunner::LlamaRunner(LlamaRunnerSetup setup) : setup_(std::move(setup)) {
    setup_.modelsFolder = absoluteOrAsIs(setup_.modelsFolder);
    setup_.filesFolder = absoluteOrAsIs(setup_.filesFolder);
    setup_.prefixFolder = absoluteOrAsIs(setup_.prefixFolder);
}

Result<std::string> LlamaRunner::run(const LlamaRequest& request) const {
    if (auto checked = checkLlamaArgs(request.args); !checked) {
        return fail(checked.error());
    }
    const auto prefix = prefixBytes(request);
    if (!prefix) {
        return fail(prefix.error());
    }
    if (request.draft && request.draft->size() > kLlamaDraftMaxBytes) {
        return fail(std::string(kDraftArgument) + " must be at most " +
                    std::to_string(kLlamaDraftMaxBytes) + " bytes long");
    }
    auto status = readModelStatus(setup_.modelsFolder, setup_.manifest);
    if (!status) {
        return fail(status.error());
    }
    if (status.value().state != ModelState::Ready) {
        return fail(kModelNotInstalledMessage);
    }
    const auto model = modelFiles(setup_.modelsFolder, setup_.manifest).model;

    auto files =
        LlamaRunFiles::write(setup_.filesFolder, request.prompt, request.schema, request.draft);
    if (!files) {
        return fail(files.error());
    }

    std::filesystem::path program;
    if (auto chosen = setup_.env(kLlamaBinVariable); chosen && !chosen->empty()) {
        program = *chosen;
    } else if (auto installed = installedLlamaProgram(); installed) {
        program = installed.value();
    } else {
        return fail(kRuntimeMissingPrefix + installed.error());
    }

    // The program runs in its own folder, where it also looks for its CPU backend
    // libraries: it looks in its working directory too, and a library there must never be
    // loaded by chance (a download folder the host was started from, say).
    std::error_code ec;
    const auto folder = std::filesystem::absolute(program, ec).parent_path();
    if (ec) {
        return fail(kRuntimeStartPrefix + ec.message());
    }

    // One deadline for everything the request starts: making a prefix state, the run, and
    // the run again without a state that failed.
    const Launch launch{setup_,
                        request,
                        program,
                        folder,
                        model,
                        commandLine(model, files.value(), request.args),
                        std::chrono::steady_clock::now() + setup_.deadline};
    std::optional<ProcessResult> fromPrefix;
    if (prefix.value() > 0 && !setup_.prefixFolder.empty()) {
        fromPrefix = runFromPrefix(launch, prefix.value());
    }
    const ProcessResult ran =
        fromPrefix ? std::move(*fromPrefix)
                   : runProcess(program, launch.args, launch.deadline, launch.folder);
    // `files` deletes its files as it goes out of scope, after every outcome.
    switch (ran.kind) {
        case ProcessResult::Kind::TimedOut:
            return fail(kRunTimedOutMessage);
        case ProcessResult::Kind::StartFailed:
            return fail(kRuntimeStartPrefix + ran.error);
        case ProcessResult::Kind::Exited:
            break;
    }
    logThreadCount(ran.err);
    if (ran.exitCode != 0) {
        // The message carries the program's own last word, empty when it said nothing; how
        // it ended goes to the log.
        if (ran.signal != 0) {
            const char* name = ::sigabbrev_np(ran.signal);
            log::error("llama-completion was ended by signal " + std::to_string(ran.signal) +
                       (name != nullptr ? std::string(" (SIG") + name + ")" : std::string()));
        } else {
            log::error("llama-completion exited with code " + std::to_string(ran.exitCode));
        }
        return fail(kRuntimeStoppedPrefix + utf8WithReplacement(lastLine(ran.err)));
    }
    return utf8WithReplacement(ran.out);
}

}  // namespace vk
