/*
 * Brings the model file into the models folder by way of a part file that survives interrupted
 * attempts. Each attempt asks for the bytes still missing, and PartWriter decides from the
 * response status whether to append, start over or stop. Only when the digest of the whole part
 * matches the manifest is it renamed to the model's name, and the marker is written after that.
 * ProgressCounter is shared by all attempts and restarted by each one that receives data. Errors
 * travel back as Results, and download() reports the final one as a Failed event.
 */
#include "llm/model_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "llm/file_digest.h"
#include "llm/http_get.h"
#include "llm/model_folder.h"
#include "llm/part_file.h"

namespace vk {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool isFileSource(const std::string& source) {
    if (source.size() <= kFileScheme.size()) {
        return false;
    }
    // URL schemes ignore case; "FILE://" names a local file as well.
    for (std::size_t i = 0; i < kFileScheme.size(); ++i) {
        const char c = source[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kFileScheme[i]) {
            return false;
        }
    }
    return true;
}

// Counts the bytes on disk and reports progress at most once per kProgressStep bytes.
class ProgressCounter {
  public:
    ProgressCounter(const DownloadOptions& options, std::uint64_t total)
        : options_(options), total_(total) {}

    // lastReported_ goes back to 0 even on a resume, so a part already longer than one step is
    // reported with the first new chunk.
    void startAt(std::uint64_t received) {
        received_ = received;
        lastReported_ = 0;
    }

    void add(std::size_t bytes) {
        received_ += bytes;
        if (received_ - lastReported_ > kProgressStep) {
            lastReported_ = received_;
            report(ModelPhase::Downloading, received_);
        }
    }

    void report(ModelPhase phase, std::uint64_t received) const {
        if (options_.onProgress) {
            options_.onProgress(ModelProgress{received, total_, phase, {}});
        }
    }

  private:
    // Held by reference: the options must outlive the counter. fetchAndInstall passes the
    // downloader's own member.
    const DownloadOptions& options_;
    std::uint64_t total_;
    std::uint64_t received_ = 0;
    std::uint64_t lastReported_ = 0;
};

// Writes one response's body into the part file.
class PartWriter final : public HttpBodyHandler {
  public:
    PartWriter(PartFile& part, ProgressCounter& progress, std::uint64_t offset)
        : part_(part), progress_(progress), offset_(offset) {}

    // Whether the server refused the range because the part already holds the whole file.
    bool partComplete() const { return partComplete_; }

    // Prepares the part file before any body byte arrives, so onChunk can simply write at the
    // current position. Returning a failure declines the body.
    Result<void> onStatus(long status) override {
        // With nothing on disk no range could have been satisfied already, so a 416 then falls
        // through to the ordinary error below.
        if (status == 416 && offset_ > 0) {
            // A download stopped between its last byte and the check; the check decides.
            partComplete_ = true;
            return fail("the part is complete");
        }
        if (status == 206) {
            progress_.startAt(offset_);
            return part_.resumeAtEnd();
        }
        // Any other success carries the file from its first byte, even if a range was asked for.
        // Appending it to the old bytes would corrupt the part.
        if (status >= 200 && status <= 299) {
            progress_.startAt(0);
            return part_.startOver();
        }
        std::string answer = kAnsweredPrefix + std::to_string(status);
        if (const char* phrase = httpReasonPhrase(status); phrase[0] != '\0') {
            answer += std::string(" ") + phrase;
        }
        return fail(answer);
    }

    Result<void> onChunk(const char* data, std::size_t size) override {
        // Bytes count as received only once they are written.
        if (auto written = part_.write(data, size); !written) {
            return written;
        }
        progress_.add(size);
        return {};
    }

  private:
    PartFile& part_;
    ProgressCounter& progress_;
    std::uint64_t offset_;
    bool partComplete_ = false;
};

Result<void> fetchOnce(const std::string& source, PartFile& part, ProgressCounter& progress,
                       std::chrono::seconds stallLimit) {
    auto length = part.length();
    // If the length cannot be read, the whole file is requested from offset 0.
    const std::uint64_t offset = length ? length.value() : 0;
    PartWriter writer(part, progress, offset);
    const auto outcome = httpGet(HttpGetRequest{source, offset, stallLimit}, writer);
    // Must come before the switch: onStatus declined the body in this case, so the outcome alone
    // would look like a failure.
    if (writer.partComplete()) {
        return {};
    }
    switch (outcome.kind) {
        case HttpGetOutcome::Kind::Complete:
            return part.flush();
        case HttpGetOutcome::Kind::NoResponse:
            return fail(kUnreachablePrefix + outcome.error);
        case HttpGetOutcome::Kind::BodyFailed:
            return fail(kInterruptedPrefix + outcome.error);
        case HttpGetOutcome::Kind::Refused:
            return fail(outcome.error);
    }
    return fail(kUnreachablePrefix + outcome.error);
}

// Development builds only: copies the local file a "file://" source names.
Result<void> copyOnce(const std::string& source, PartFile& part, ProgressCounter& progress) {
    const auto copyError = [](int code) {
        return fail(kCopyFailedPrefix + std::generic_category().message(code));
    };
    const std::string path = source.substr(kFileScheme.size());
    UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        return copyError(errno);
    }
    // A copy always begins again from the first byte. Emptying the part only after the source has
    // opened means a missing source does not cost the bytes already there.
    if (auto emptied = part.startOver(); !emptied) {
        return emptied;
    }
    progress.startAt(0);
    std::vector<char> block(1024 * 1024);
    while (true) {
        const ssize_t got = ::read(in.get(), block.data(), block.size());
        if (got < 0) {
            // A signal interrupted the read before any data came; this is no error, so the same
            // read is tried again.
            if (errno == EINTR) {
                continue;
            }
            return copyError(errno);
        }
        if (got == 0) {
            break;
        }
        if (auto written = part.write(block.data(), static_cast<std::size_t>(got)); !written) {
            return written;
        }
        progress.add(static_cast<std::size_t>(got));
    }
    return part.flush();
}

Result<void> writeMarker(const std::filesystem::path& path, const std::string& digest) {
    // O_TRUNC drops an older digest, and O_NOFOLLOW makes the open fail if the path itself is a
    // symbolic link, so the link's target is not overwritten.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid() ||
        ::write(fd.get(), digest.data(), digest.size()) != static_cast<ssize_t>(digest.size())) {
        return fail(std::generic_category().message(errno));
    }
    return {};
}

}  // namespace

std::optional<std::string> modelSourceOverride(const EnvLookup& env) {
    // A variable that is set but empty counts as unset, leaving the manifest's URL in use.
    if (auto source = env(kModelUrlVariable); source && !source->empty()) {
        return source;
    }
    return std::nullopt;
}

bool fileSourcesAllowedInThisBuild() {
#ifdef VELLUMKITE_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

ModelDownloader::ModelDownloader(Manifest manifest, std::filesystem::path modelsFolder,
                                 DownloadOptions options)
    : manifest_(std::move(manifest)),
      modelsFolder_(std::move(modelsFolder)),
      options_(std::move(options)) {
    if (!options_.wait) {
        options_.wait = [](std::chrono::seconds pause) { std::this_thread::sleep_for(pause); };
    }
}

// Wraps fetchAndInstall so that each of its early returns yields one Failed event. The byte count
// is read from disk afterwards; if the part was removed, it is reported as 0.
Result<ModelStatus> ModelDownloader::download() {
    auto status = fetchAndInstall();
    if (!status && options_.onProgress) {
        std::error_code ec;
        const auto length =
            std::filesystem::file_size(modelFiles(modelsFolder_, manifest_).part, ec);
        options_.onProgress(ModelProgress{ec ? 0 : static_cast<std::uint64_t>(length),
                                          manifest_.size, ModelPhase::Failed, status.error()});
    }
    return status;
}

Result<ModelStatus> ModelDownloader::fetchAndInstall() {
    // Checked before anything touches the disk or network, since a download without a full digest
    // could not be verified.
    if (manifest_.sha256.size() != 64) {
        return fail(kNoChecksumMessage);
    }
    if (auto made = ensureFolder(modelsFolder_); !made) {
        return fail(made.error());
    }
    const ModelFiles files = modelFiles(modelsFolder_, manifest_);
    auto opened = PartFile::open(files.part);
    if (!opened) {
        return fail(opened.error());
    }
    PartFile& part = opened.value();
    ProgressCounter progress(options_, manifest_.size);

    const std::string source = options_.source.value_or(manifest_.url);
    // Starts as a failure, so only an attempt that really succeeded can lead on to the digest
    // check.
    Result<void> attempt = fail(kUnreachablePrefix);
    // The attempts share one part file: if the first HTTP attempt stops after 300 bytes, the next
    // asks from offset 300.
    for (int number = 0; number < kDownloadAttempts; ++number) {
        if (!isFileSource(source)) {
            attempt = fetchOnce(source, part, progress, options_.stallLimit);
        } else if (options_.allowFileSources) {
            attempt = copyOnce(source, part, progress);
        } else {
            attempt = fail(kFileSourceRefusedMessage);
        }
        if (attempt) {
            break;
        }
        // The pause doubles with each failure: 1 second, then 2, then 4.
        options_.wait(std::chrono::seconds(1 << number));
    }
    if (!attempt) {
        // A download that never received a byte leaves no file behind.
        if (auto length = part.length(); length && length.value() == 0) {
            part.remove();
        }
        return fail(attempt.error());
    }

    progress.report(ModelPhase::Verifying, manifest_.size);
    // Hashes the file itself rather than the bytes received in this run, so what earlier runs left
    // in the part is checked too.
    auto digest = sha256OfFile(part.fd());
    if (!digest) {
        return fail(digest.error());
    }
    if (digest.value() != manifest_.sha256) {
        // A damaged part must go: kept at full length, it would be taken as complete by the next
        // run and fail this check again.
        part.remove();
        return fail(kDamagedMessage);
    }
    std::error_code ec;
    std::filesystem::rename(files.part, files.model, ec);
    if (ec) {
        return fail(ec.message());
    }
    // Comes after the rename, so the marker is not written for a model that failed to reach its
    // final name.
    if (auto marked = writeMarker(files.marker, manifest_.sha256); !marked) {
        return fail(marked.error());
    }
    progress.report(ModelPhase::Ready, manifest_.size);
    return readModelStatus(modelsFolder_, manifest_);
}

}  // namespace vk
