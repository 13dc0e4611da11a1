#pragma once
// Recognising one picture: decode, run the platform's engine, build the lines. Runs on
// the calling thread, which must not be the one that serves other commands.
#include <filesystem>
#include <vector>

#include "base/image.h"
#include "base/json.h"
#include "base/result.h"
#include "ocr/ocr_line.h"

namespace vk {

// Errors are user-facing: the missing-language message, or "Text recognition failed: "
// followed by the cause.
Result<std::vector<OcrLine>> recognizeImage(const Image& image);
Result<std::vector<OcrLine>> recognizePng(const Bytes& png);
Result<std::vector<OcrLine>> recognizeImageFile(const std::filesystem::path& path);

// The lines together with the pixel size of the picture.
Result<RecognitionResult> recognizeImageFileWithSize(const std::filesystem::path& path);

}  // namespace vk
