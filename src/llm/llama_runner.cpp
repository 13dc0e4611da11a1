#include "llm/llama_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/log.h"
#include "llm/child_process.h"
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

struct LeadByte {
    std::size_t length;  // 0: cannot start a sequence
    unsigned char low;   // range of the second byte; later bytes are 0x80 to 0xBF
    unsigned char high;
};

LeadByte leadByte(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms after E0, no surrogates after ED.
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {0, 0, 0};
}

// The bytes of the sequence at `i` and whether it is valid; an invalid one spans the
// longest start of a valid sequence (at least one byte), which becomes one U+FFFD.
std::pair<std::size_t, bool> nextSequence(const std::string& s, std::size_t i) {
    const LeadByte lead = leadByte(static_cast<unsigned char>(s[i]));
    if (lead.length <= 1) {
        return {1, lead.length == 1};
    }
    std::size_t k = 1;
    while (k < lead.length && i + k < s.size()) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        const bool fits = k == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) {
            break;
        }
        ++k;
    }
    return {k, k == lead.length};
}

}  // namespace

std::string utf8WithReplacement(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto [length, valid] = nextSequence(bytes, i);
        if (valid) {
            text.append(bytes, i, length);
        } else {
            text.append("\xEF\xBF\xBD");
        }
        i += length;
    }
    return text;
}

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

Result<std::filesystem::path> installedLlamaProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fail(ec.message());
    }
    return self.parent_path() / kLlamaProgramName;
}

Result<std::string> LlamaRunner::run(const LlamaRequest& request) const {
    if (auto checked = checkLlamaArgs(request.args); !checked) {
        return fail(checked.error());
    }
    auto status = readModelStatus(setup_.modelsFolder, setup_.manifest);
    if (!status) {
        return fail(status.error());
    }
    if (status.value().state != ModelState::Ready) {
        return fail(kModelNotInstalledMessage);
    }
    const auto model = modelFiles(setup_.modelsFolder, setup_.manifest).model;

    auto files = LlamaRunFiles::write(setup_.filesFolder, request.prompt, request.schema);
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

    std::vector<std::string> args{"-m",  model.string(),
                                  "-f",  files.value().prompt().string(),
                                  "-jf", files.value().schema().string()};
    args.insert(args.end(), request.args.begin(), request.args.end());

    const auto deadline = std::chrono::steady_clock::now() + setup_.deadline;
    const ProcessResult ran = runProcess(program, args, deadline);
    // `files` deletes the prompt and the schema as it goes out of scope, after every outcome.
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
