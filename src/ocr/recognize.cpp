#include "ocr/recognize.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "lib/png_codec.h"
#include "ocr/line_boxes.h"
#include "ocr/ocr_languages.h"
#include "ocr/tesseract_recognizer.h"

namespace vk {
namespace {

TextRecognizer& platformRecognizer() {
    static TesseractRecognizer recognizer;
    return recognizer;
}

std::string failed(const std::string& cause) {
    return kRecognitionFailedPrefix + cause;
}

Result<Image> decode(const Bytes& png) {
    auto image = decodePng(png);
    if (!image) {
        return fail(failed(image.error()));
    }
    return std::move(image).value();
}

Result<Image> readImageFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(
            failed("cannot open " + path.string() + ": " + std::generic_category().message(errno)));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail(failed("cannot read " + path.string()));
    }
    return decode(bytes);
}

}  // namespace

Result<std::vector<OcrLine>> recognizeImage(const Image& image) {
    try {
        auto lines = platformRecognizer().recognize(image);
        if (!lines) {
            return fail(lines.error());
        }
        return buildOcrLines(lines.value(), image.width, image.height);
    } catch (const std::exception& e) {
        return fail(failed(e.what()));
    }
}

Result<std::vector<OcrLine>> recognizePng(const Bytes& png) {
    auto image = decode(png);
    if (!image) {
        return fail(image.error());
    }
    return recognizeImage(image.value());
}

Result<std::vector<OcrLine>> recognizeImageFile(const std::filesystem::path& path) {
    auto result = recognizeImageFileWithSize(path);
    if (!result) {
        return fail(result.error());
    }
    return std::move(result.value().lines);
}

Result<RecognitionResult> recognizeImageFileWithSize(const std::filesystem::path& path) {
    auto image = readImageFile(path);
    if (!image) {
        return fail(image.error());
    }
    auto lines = recognizeImage(image.value());
    if (!lines) {
        return fail(lines.error());
    }
    return RecognitionResult{std::move(lines).value(), image.value().width, image.value().height};
}

}  // namespace vk
