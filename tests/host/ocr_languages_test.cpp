/*
 * Checks how a locale name maps to a Tesseract language code, and how the languages to load are
 * chosen from environment variables and the data files in a folder. The environment comes in as a
 * lookup function, so a test supplies a plain map and leaves the process environment alone. Most
 * resolve tests point TESSDATA_PREFIX at a temporary folder; the last one leaves it unset and so
 * needs real English data on the machine.
 */
#include "ocr/ocr_languages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::TempFolder;

// The closure owns the map, so the lookup stays valid after this function returns. A missing name
// gives nullopt but a name mapped to "" gives an empty string, which lets a case tell an unset
// variable from an empty one.
EnvLookup fakeEnv(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        if (auto it = values.find(name); it != values.end()) {
            return it->second;
        }
        return std::nullopt;
    };
}

void installLanguages(const TempFolder& folder, const std::vector<std::string>& files) {
    for (const auto& file : files) {
        // One byte is enough because the cases depend on file names, not content. The temporary
        // stream closes at the end of the statement, so the file exists before the folder is
        // searched.
        std::ofstream(folder.path() / file) << "x";
    }
}

TEST(OcrLanguages, MapLocaleNamesToTesseractLanguages) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"de_DE.UTF-8", "deu"},     {"fr_CA", "fra"},
        {"pt_BR.utf8@x", "por"},    {"en_GB.UTF-8", "eng"},
        {"zh_CN.UTF-8", "chi_sim"}, {"zh_TW.UTF-8", "chi_tra"},
        {"nb_NO", "nor"},           {"ja", "jpn"},
        {"C", std::nullopt},        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},    {"", std::nullopt},
        {"xx_YY", std::nullopt},
    };
    for (const auto& [locale, expected] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(tesseractLanguageForLocale(locale), expected);
    }
}

struct ResolveCase {
    const char* label;
    std::vector<std::string> files;
    std::map<std::string, std::string> env;
    std::string expected;  // languages, or the error message
};

TEST(OcrLanguages, ChooseTheUsersLanguageThenEnglishFromTheInstalledData) {
    // An empty LC_ALL counts as unset and LC_MESSAGES decides. With neither Italian nor English
    // installed, "deu" is expected although "spa" is created first, so creation order must not
    // matter.
    const std::vector<ResolveCase> cases = {
        {"German user with German data",
         {"eng.traineddata", "deu.traineddata"},
         {{"LANG", "de_DE.UTF-8"}},
         "deu+eng"},
        {"LC_ALL wins over LANG",
         {"eng.traineddata", "deu.traineddata", "fra.traineddata"},
         {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
         "fra+eng"},
        {"LC_MESSAGES comes before LANG",
         {"eng.traineddata", "deu.traineddata", "fra.traineddata"},
         {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}},
         "fra+eng"},
        {"user's language not installed", {"eng.traineddata"}, {{"LANG", "it_IT.UTF-8"}}, "eng"},
        {"English user", {"eng.traineddata", "deu.traineddata"}, {{"LANG", "en_US.UTF-8"}}, "eng"},
        {"no locale at all", {"eng.traineddata"}, {}, "eng"},
        {"neither the user's language nor English",
         {"spa.traineddata", "deu.traineddata"},
         {{"LANG", "it_IT"}},
         "deu"},
        {"orientation data alone is no language",
         {"osd.traineddata", "readme.txt"},
         {{"LANG", "en_US"}},
         kNoOcrLanguageMessage},
        {"empty folder", {}, {{"LANG", "en_US"}}, kNoOcrLanguageMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder data;
        installLanguages(data, c.files);
        auto env = c.env;
        env["TESSDATA_PREFIX"] = data.path().string();
        const auto resolved = resolveOcrLanguages(fakeEnv(env));
        // Both branches compare with the same string, so an unexpected success or failure still
        // fails the case: languages would be compared with the message, or the reverse.
        if (resolved) {
            EXPECT_EQ(resolved.value().languages, c.expected);
            EXPECT_EQ(resolved.value().dataFolder, data.path());
        } else {
            EXPECT_EQ(resolved.error(), c.expected);
        }
    }
}

TEST(OcrLanguages, AMissingDataFolderMeansNoLanguage) {
    TempFolder parent;
    const auto resolved =
        resolveOcrLanguages(fakeEnv({{"TESSDATA_PREFIX", (parent.path() / "absent").string()}}));
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), kNoOcrLanguageMessage);
}

TEST(OcrLanguages, WithoutTessdataPrefixUseTesseractsOwnFolder) {
    // The packaged English data is a build requirement of this project.
    const auto resolved = resolveOcrLanguages(fakeEnv({{"LANG", "en_US.UTF-8"}}));
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved.value().languages, "eng");
    EXPECT_TRUE(std::filesystem::exists(resolved.value().dataFolder / "eng.traineddata"));
}

}  // namespace
}  // namespace vk
