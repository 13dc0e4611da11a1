#pragma once
// The model download: fetches the manifest's file into the models folder with resume
// ("Range"), three attempts, progress reports, and a SHA-256 check before the file takes
// its final name and the verification marker is written.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/folders.h"
#include "base/result.h"
#include "llm/manifest.h"
#include "llm/model_records.h"

namespace vk {

inline constexpr const char* kNoChecksumMessage =
    "This build has no model checksum, so the model cannot be verified. Update Vellumkite.";
inline constexpr const char* kFileSourceRefusedMessage =
    "file:// model sources are only allowed in development builds";
inline constexpr const char* kUnreachablePrefix = "Could not reach the model download: ";
inline constexpr const char* kAnsweredPrefix = "The model download answered ";
inline constexpr const char* kInterruptedPrefix = "The model download was interrupted: ";
inline constexpr const char* kDamagedMessage =
    "The download arrived damaged, so it was deleted. Try again.";
inline constexpr const char* kCopyFailedPrefix = "cannot copy the model: ";

inline constexpr const char* kModelUrlVariable = "VELLUMKITE_MODEL_URL";
inline constexpr int kDownloadAttempts = 3;
// A progress report follows when this many bytes more than at the last report arrived.
inline constexpr std::uint64_t kProgressStep = 2'000'000;

// Whether this build may copy a local "file://" source (development builds) or refuses it.
bool fileSourcesAllowedInThisBuild();

// The download source that replaces the manifest's: VELLUMKITE_MODEL_URL, when set and not
// empty.
std::optional<std::string> modelSourceOverride(const EnvLookup& env = processEnv);

struct DownloadOptions {
    // Replaces the manifest's address when set (the product passes VELLUMKITE_MODEL_URL).
    std::optional<std::string> source;
    std::function<void(const ModelProgress&)> onProgress;
    // Called with 1, 2 and 4 seconds after failed attempts; the product sleeps.
    std::function<void(std::chrono::seconds)> wait;
    std::chrono::seconds stallLimit{60};
    bool allowFileSources = fileSourcesAllowedInThisBuild();
};

class ModelDownloader {
  public:
    ModelDownloader(Manifest manifest, std::filesystem::path modelsFolder, DownloadOptions options);

    // Runs the whole download and verification; the status is "ready" on success. A
    // failure is also reported as progress in the failed phase, with its message.
    Result<ModelStatus> download();

  private:
    Result<ModelStatus> fetchAndInstall();

    Manifest manifest_;
    std::filesystem::path modelsFolder_;
    DownloadOptions options_;
};

}  // namespace vk
