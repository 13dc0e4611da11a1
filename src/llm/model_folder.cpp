/*
 * Works out the three file names of a model and derives its state from what is on disk.
 * readModelStatus compares the trimmed marker with the manifest's digest and looks at the part
 * file only when that does not make the model ready.
 */
#include "llm/model_folder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vk {
namespace {

// The marker is 64 characters; anything much longer cannot match, so reading stops early.
std::string readMarker(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string text(256, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early, and gcount tells how much arrived: 64
    // for a marker without white space around it.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string trimmed(const std::string& text) {
    constexpr const char* kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

ModelFiles modelFiles(const std::filesystem::path& modelsFolder, const Manifest& manifest) {
    return ModelFiles{modelsFolder / manifest.file, modelsFolder / (manifest.file + ".part"),
                      modelsFolder / (manifest.file + ".verified")};
}

Result<ModelStatus> readModelStatus(const std::filesystem::path& modelsFolder,
                                    const Manifest& manifest) {
    const ModelFiles files = modelFiles(modelsFolder, manifest);
    ModelStatus status{ModelState::Missing, manifest.id, manifest.version, manifest.size};
    std::error_code ec;
    const bool modelExists = std::filesystem::is_regular_file(files.model, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(ec.message());
    }
    // The length test keeps a manifest without a digest from matching an absent marker, which
    // reads as empty text.
    if (modelExists && manifest.sha256.size() == 64 &&
        trimmed(readMarker(files.marker)) == manifest.sha256) {
        status.state = ModelState::Ready;
        return status;
    }
    // Also reached when the model file exists but its marker does not match; such a model counts
    // as partial or missing.
    if (std::filesystem::exists(files.part, ec)) {
        status.state = ModelState::Partial;
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(ec.message());
    }
    return status;
}

}  // namespace vk
