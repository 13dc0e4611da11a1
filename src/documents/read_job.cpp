/*
 * Gives the hidden reader page its one document and writes what the page reports to the given
 * streams. The page can ask for a description and the bytes, send progress lines, and finish,
 * which ends the program. Every command looks up the shared ReadJob afresh, so all of them refuse
 * before a job is set and again once it is finished.
 */
#include "documents/read_job.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/text.h"

namespace vk {
namespace {

// The flush makes progress visible at once even through a pipe, and gets the last text out before
// the quit that follows it.
void writeLine(std::ostream& stream, bool terminal, const std::string& text) {
    stream << (terminal ? terminalSafe(text) : text) << '\n' << std::flush;
}

// Returns a copy taken under the job's lock, so the background file command keeps its path even if
// the job is cleared meanwhile.
Result<ReadJobRequest> currentJob(AppHandle& app) {
    auto job = app.state.get<ReadJob>().get();
    if (!job) {
        return fail(kNoReadJobMessage);
    }
    return *job;
}

CommandResult describeJob(AppHandle& app) {
    auto job = currentJob(app);
    if (!job) {
        return Error{job.error()};
    }
    // With an error code, a file that vanished since the start becomes a failed command, not an
    // exception.
    std::error_code error;
    const auto size = std::filesystem::file_size(job.value().file, error);
    if (error) {
        return Error{kReadFailedPrefix + error.message()};
    }
    return CommandOutput::json(Json{{"name", job.value().file.filename().string()},
                                    {"format", job.value().format},
                                    {"long", job.value().allowLong},
                                    {"size", static_cast<double>(size)}});
}

CommandResult jobFile(AppHandle& app) {
    auto job = currentJob(app);
    if (!job) {
        return Error{job.error()};
    }
    auto bytes = readDocumentBytes(job.value().file);
    if (!bytes) {
        return Error{bytes.error()};
    }
    return CommandOutput::raw(std::move(bytes).value(), "application/octet-stream");
}

}  // namespace

Result<Bytes> readDocumentBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return fail(std::string(kReadFailedPrefix) + std::strerror(errno));
    }
    // Read in steps up to one byte past the limit, whatever size the file claimed when it
    // was looked at: a file that grows meanwhile is refused, not held in memory.
    constexpr std::size_t kStep = 1 << 20;
    Bytes bytes;
    // At exactly 200 MiB the loop runs once more, reads nothing and stops at end of file, so that
    // size is accepted; any further byte takes the size over the limit.
    while (in && bytes.size() <= kDocumentSizeLimit) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kStep);
        in.read(reinterpret_cast<char*>(bytes.data() + had), kStep);
        // Trims the step to what arrived: a 2.5 MiB file grows to 1, 2, then 3 MiB and is cut back
        // to 2.5.
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    // A short last read sets the end and fail flags as a matter of course; only the bad flag means
    // a real read error.
    if (in.bad()) {
        return fail(std::string(kReadFailedPrefix) + "the read was cut short");
    }
    if (bytes.size() > kDocumentSizeLimit) {
        return fail(std::string(kReadFailedPrefix) + "it is larger than 200 MB");
    }
    return bytes;
}

// The handlers keep a reference to the app, and the copied `streams` still refers to the caller's
// streams, so both must outlive the registry.
void registerReadJobCommands(CommandRegistry& registry, AppHandle& app, ReadJobStreams streams) {
    registry.add({"read_job", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return describeJob(app);
                  }});
    registry.add({"read_job_file", {}, Runs::InBackground, [&app](const CommandRequest&) {
                      return jobFile(app);
                  }});
    registry.add({"read_job_progress",
                  {{"text", ArgType::String}},
                  Runs::OnMainThread,
                  [&app, streams](const CommandRequest& r) -> CommandResult {
                      if (!app.state.get<ReadJob>().get()) {
                          return Error{kNoReadJobMessage};
                      }
                      writeLine(streams.err, streams.errIsTerminal,
                                r.args["text"].get<std::string>());
                      return CommandOutput::nothing();
                  }});
    // The reader's last word: its text on standard output and exit code 0, or its failure
    // on standard error and exit code 1.
    registry.add({"read_job_finish",
                  {{"text", ArgType::String}, {"ok", ArgType::Boolean}},
                  Runs::OnMainThread,
                  [&app, streams](const CommandRequest& r) -> CommandResult {
                      if (!app.state.get<ReadJob>().get()) {
                          return Error{kNoReadJobMessage};
                      }
                      const bool ok = r.args["ok"].get<bool>();
                      writeLine(ok ? streams.out : streams.err,
                                ok ? streams.outIsTerminal : streams.errIsTerminal,
                                r.args["text"].get<std::string>());
                      // Cleared after the text is written and before the quit, so a late progress
                      // line or a second finish is refused and can't add to the output.
                      app.state.get<ReadJob>().finish();
                      app.platform.quit(ok ? 0 : 1);
                      return CommandOutput::nothing();
                  }});
}

}  // namespace vk
