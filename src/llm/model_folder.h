#pragma once
// The models folder: the model file, the download in progress (".part") and the
// verification marker (".verified", holding the manifest's digest). The marker, not the
// model file, proves that a download finished and was verified.
#include <filesystem>

#include "base/result.h"
#include "llm/manifest.h"
#include "llm/model_records.h"

namespace vk {

struct ModelFiles {
    std::filesystem::path model;
    std::filesystem::path part;
    std::filesystem::path marker;
};

ModelFiles modelFiles(const std::filesystem::path& modelsFolder, const Manifest& manifest);

// Reads the folder and never changes it: "ready" when the model file exists and the marker
// (trimmed of surrounding white space) equals the manifest's digest, else "partial" when a
// ".part" file exists, else "missing".
Result<ModelStatus> readModelStatus(const std::filesystem::path& modelsFolder,
                                    const Manifest& manifest);

}  // namespace vk
