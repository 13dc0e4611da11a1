#pragma once
// Which Tesseract languages to recognise with: the user's locale mapped to the installed
// language data, English as the fallback.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/folders.h"
#include "base/result.h"

namespace vk {

inline constexpr const char* kNoOcrLanguageMessage =
    "No OCR language is installed. Install a Tesseract language pack, for example "
    "tesseract-ocr-eng.";
inline constexpr const char* kRecognitionFailedPrefix = "Text recognition failed: ";

struct OcrLanguages {
    std::filesystem::path dataFolder;  // holds LANG.traineddata files
    std::string languages;             // Tesseract's form, e.g. "deu+eng"

    bool operator==(const OcrLanguages&) const = default;
};

// The Tesseract language for a POSIX locale name such as "de_DE.UTF-8" or "pt_BR",
// or nothing for "C", "POSIX" and languages without a mapping.
std::optional<std::string> tesseractLanguageForLocale(std::string_view locale);

// Language names of the *.traineddata files in `folder`, sorted; the orientation and
// equation models are not recognition languages and are left out.
std::vector<std::string> installedOcrLanguages(const std::filesystem::path& folder);

// Sends Tesseract's own diagnostics nowhere: they would mix with the host's log and with
// the command-line output. Safe to call from any thread, any number of times.
void silenceTesseractLog();

// The data folder is TESSDATA_PREFIX when set, else Tesseract's built-in default.
// The locale comes from LC_ALL, LC_MESSAGES or LANG, the first one set. Fails with
// kNoOcrLanguageMessage when the folder holds no language at all.
Result<OcrLanguages> resolveOcrLanguages(const EnvLookup& env = processEnv);

}  // namespace vk
