/*
 * Chooses the data folder and the language string that Tesseract is started with. The folder comes
 * from the environment or from a probe of the library itself, and its data files give the
 * installed languages. The locale is then mapped through a fixed table, and the result counts only
 * if it is installed. English is added behind it when present, and the first installed name is the
 * last resort, so a successful result names at least one language.
 */
#include "ocr/ocr_languages.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>
#include <utility>

namespace vk {
namespace {

struct LanguageCode {
    std::string_view iso;        // ISO 639-1, or a locale's language and territory
    std::string_view tesseract;  // Tesseract's data-file name
};

// Territory-specific entries come first: they win over the bare language.
constexpr std::array<LanguageCode, 48> kLanguageCodes = {{
    {"zh_TW", "chi_tra"}, {"zh_HK", "chi_tra"}, {"zh_MO", "chi_tra"}, {"zh", "chi_sim"},
    {"en", "eng"},        {"de", "deu"},        {"fr", "fra"},        {"es", "spa"},
    {"it", "ita"},        {"pt", "por"},        {"nl", "nld"},        {"sv", "swe"},
    {"da", "dan"},        {"nb", "nor"},        {"nn", "nor"},        {"no", "nor"},
    {"fi", "fin"},        {"is", "isl"},        {"pl", "pol"},        {"cs", "ces"},
    {"sk", "slk"},        {"sl", "slv"},        {"hr", "hrv"},        {"sr", "srp"},
    {"hu", "hun"},        {"ro", "ron"},        {"bg", "bul"},        {"ru", "rus"},
    {"uk", "ukr"},        {"be", "bel"},        {"el", "ell"},        {"tr", "tur"},
    {"et", "est"},        {"lv", "lav"},        {"lt", "lit"},        {"ca", "cat"},
    {"eu", "eus"},        {"gl", "glg"},        {"ga", "gle"},        {"ja", "jpn"},
    {"ko", "kor"},        {"ar", "ara"},        {"he", "heb"},        {"hi", "hin"},
    {"th", "tha"},        {"vi", "vie"},        {"id", "ind"},        {"ms", "msa"},
}};

constexpr std::string_view kFallbackLanguage = "eng";

// Tesseract's compiled-in data folder. Init resolves the folder before it looks for a
// language, so an Init with a language that cannot exist reports the folder without
// loading anything.
std::filesystem::path builtInDataFolder() {
    // Must come before Init, whose expected failure would otherwise be logged.
    silenceTesseractLog();
    tesseract::TessBaseAPI api;
    (void)api.Init(nullptr, "vellumkite-no-such-language", tesseract::OEM_LSTM_ONLY);
    const char* path = api.GetDatapath();
    // The path is copied out here, while the api object that owns the characters still exists.
    return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

std::optional<std::string> firstLocale(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty string counts as unset, so an empty LC_ALL lets LC_MESSAGES
        // or LANG decide.
        if (auto value = env(name); value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

void silenceTesseractLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // debug_file is one of Tesseract's process-wide settings.
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
    });
}

std::optional<std::string> tesseractLanguageForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const auto end = locale.find_first_of(".@");
    // For "de_DE.UTF-8" the name is "de_DE" and the language "de". Without a codeset or modifier,
    // find_first_of gives npos and substr keeps the whole string.
    const std::string_view name = locale.substr(0, end);
    const std::string_view language = name.substr(0, name.find('_'));
    if (language.empty() || language == "C" || language == "POSIX") {
        return std::nullopt;
    }
    for (const auto& code : kLanguageCodes) {
        // One pass tests both forms, so the table's order decides: "zh_TW" stops at its own entry
        // with chi_tra, while "zh_SG" matches no territory and reaches "zh" with chi_sim.
        if (code.iso == name || code.iso == language) {
            return std::string(code.tesseract);
        }
    }
    return std::nullopt;
}

std::vector<std::string> installedOcrLanguages(const std::filesystem::path& folder) {
    std::vector<std::string> languages;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends,
    // and the names found so far, perhaps none, are returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto& path = it->path();
        if (path.extension() != ".traineddata") {
            continue;
        }
        std::string name = path.stem().string();
        if (name.empty() || name == "osd" || name == "equ") {
            continue;
        }
        // A separate error code, so that one entry whose type cannot be read does not end the
        // whole listing through the loop's condition.
        std::error_code typeError;
        if (it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            languages.push_back(std::move(name));
        }
    }
    // Directory order is unspecified; sorting makes the last-resort choice in resolveOcrLanguages
    // repeatable.
    std::sort(languages.begin(), languages.end());
    return languages;
}

Result<OcrLanguages> resolveOcrLanguages(const EnvLookup& env) {
    std::filesystem::path folder;
    if (auto prefix = env("TESSDATA_PREFIX"); prefix && !prefix->empty()) {
        folder = *prefix;
    } else {
        // The probe runs once per process, and only if a call finds TESSDATA_PREFIX unset or
        // empty.
        static const std::filesystem::path builtIn = builtInDataFolder();
        folder = builtIn;
    }
    const auto installed = installedOcrLanguages(folder);
    if (installed.empty()) {
        return fail(kNoOcrLanguageMessage);
    }
    const auto isInstalled = [&](std::string_view language) {
        return std::find(installed.begin(), installed.end(), language) != installed.end();
    };

    std::vector<std::string> chosen;
    if (auto locale = firstLocale(env)) {
        // The locale's language goes first in the list. With "de_DE.UTF-8" and both deu and eng
        // installed the result is "deu+eng"; without deu it is "eng".
        if (auto language = tesseractLanguageForLocale(*locale);
            language && isInstalled(*language)) {
            chosen.push_back(*language);
        }
    }
    // The second test keeps an English locale from producing "eng+eng".
    if (isInstalled(kFallbackLanguage) &&
        std::find(chosen.begin(), chosen.end(), kFallbackLanguage) == chosen.end()) {
        chosen.emplace_back(kFallbackLanguage);
    }
    if (chosen.empty()) {
        // Neither the user's language nor English: any installed language beats none.
        chosen.push_back(installed.front());
    }

    std::string joined;
    for (const auto& language : chosen) {
        joined += joined.empty() ? language : "+" + language;
    }
    return OcrLanguages{std::move(folder), std::move(joined)};
}

}  // namespace vk
