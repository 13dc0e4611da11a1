// model_status for each arrangement of files in the models folder, and the record itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "llm/bundled_manifest.h"
#include "llm/model_folder.h"
#include "model_test_support.h"
#include "ocr_test_support.h"
#include "test_names.h"

namespace vk {
namespace {

// One row of the table below: which of the three files to create, and the state readModelStatus
// must then report.
struct Arrangement {
    const char* name;
    bool model;
    const char* marker;  // nullptr: no marker file
    bool part;
    ModelState expected;
};

// gtest finds this overload by argument lookup and prints the case name in failures instead of the
// struct's raw bytes.
void PrintTo(const Arrangement& a, std::ostream* os) {
    *os << a.name;
}

// The strings below derive from this manifest, so it must stay first: constants in one file are
// initialised from top to bottom. Their static storage also keeps the c_str() pointers held by the
// table valid.
const Manifest kManifest = testing::testManifest("the model's bytes");
const std::string kDigest = kManifest.sha256;
const std::string kDigestNewline = kDigest + "\n";
const std::string kDigestPadded = "  " + kDigest + "\r\n";
// A well-formed digest that belongs to other content, so the marker is refused for its value and
// not for its shape.
const std::string kOtherDigest = testing::sha256Hex("another model");

class ModelStatusArrangements : public ::testing::TestWithParam<Arrangement> {};

TEST_P(ModelStatusArrangements, ReadsTheStateFromTheFiles) {
    const Arrangement& a = GetParam();
    testing::TempFolder folder;
    const auto models = folder.path() / "models";
    const ModelFiles files = modelFiles(models, kManifest);
    // Created even when no file goes in, since directory_iterator throws on a folder that does not
    // exist. The absent folder has its own test below.
    std::filesystem::create_directories(models);
    if (a.model) {
        testing::writeFile(files.model, "the model's bytes");
    }
    if (a.marker != nullptr) {
        testing::writeFile(files.marker, a.marker);
    }
    if (a.part) {
        // The first 7 of the body's 17 bytes, as an interrupted download would leave them.
        testing::writeFile(files.part, "the mod");
    }
    const auto before = std::filesystem::directory_iterator(models);
    const auto countBefore = std::distance(before, std::filesystem::directory_iterator());

    auto status = readModelStatus(models, kManifest);

    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status.value().state, a.expected);
    // A fresh iterator is needed, because counting with std::distance used up the first one. Equal
    // counts show that reading the status left no file behind and removed none.
    const auto after = std::filesystem::directory_iterator(models);
    EXPECT_EQ(std::distance(after, std::filesystem::directory_iterator()), countBefore);
}

INSTANTIATE_TEST_SUITE_P(
    ModelStatus, ModelStatusArrangements,
    ::testing::Values(
        Arrangement{"Nothing", false, nullptr, false, ModelState::Missing},
        Arrangement{"OnlyPart", false, nullptr, true, ModelState::Partial},
        Arrangement{"ModelAndMarker", true, kDigest.c_str(), false, ModelState::Ready},
        Arrangement{"MarkerWithLineEnd", true, kDigestNewline.c_str(), false, ModelState::Ready},
        Arrangement{"MarkerWithSpaces", true, kDigestPadded.c_str(), false, ModelState::Ready},
        Arrangement{"ReadyBesideAPart", true, kDigest.c_str(), true, ModelState::Ready},
        Arrangement{"MarkerOfAnotherModel", true, kOtherDigest.c_str(), false, ModelState::Missing},
        Arrangement{"MarkerOfAnotherModelAndPart", true, kOtherDigest.c_str(), true,
                    ModelState::Partial},
        Arrangement{"ModelWithoutMarker", true, nullptr, false, ModelState::Missing},
        Arrangement{"MarkerWithoutModel", false, kDigest.c_str(), false, ModelState::Missing},
        Arrangement{"EmptyMarker", true, "", false, ModelState::Missing}),
    testing::ByCaseName());

// An absent folder is a normal answer, not an error, and asking for the status must not create it.
TEST(ModelStatus, MissingFolderIsMissingAndStaysMissing) {
    testing::TempFolder folder;
    auto status = readModelStatus(folder.path() / "models", kManifest);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status.value().state, ModelState::Missing);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "models"));
}

// Model and marker are both present here, yet the state must not become Ready.
TEST(ModelStatus, ABuildWithoutChecksumIsNeverReady) {
    testing::TempFolder folder;
    Manifest unchecked = kManifest;
    unchecked.sha256 = "";
    const ModelFiles files = modelFiles(folder.path(), unchecked);
    testing::writeFile(files.model, "anything");
    testing::writeFile(files.marker, "");

    EXPECT_EQ(readModelStatus(folder.path(), unchecked).value().state, ModelState::Missing);
}

TEST(ModelStatus, RecordCarriesTheBundledManifest) {
    const Manifest& m = bundledManifest();
    EXPECT_EQ(m.id, "qwen3-4b-instruct-2507");
    EXPECT_EQ(m.version, "q4_k_m-1");
    EXPECT_EQ(m.file, "qwen3-4b-instruct-2507-q4_k_m.gguf");
    // Too big for a signed 32-bit integer (at most 2147483647), so the size must not pass through
    // an int on its way to the JSON below.
    EXPECT_EQ(m.size, 2497281120u);
    EXPECT_EQ(m.sha256, "3605803b982cb64aead44f6c1b2ae36e3acdb41d8e46c8a94c6533bc4c67e597");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(m.url.rfind("https://", 0), 0u);

    testing::TempFolder folder;
    auto status = readModelStatus(folder.path(), m);
    ASSERT_TRUE(status);
    // Comparing the whole text pins the key order and the null error as well as the values. The
    // url and the sha256 are not part of the record.
    EXPECT_EQ(toJson(status.value()).dump(),
              R"({"state":"missing","id":"qwen3-4b-instruct-2507","version":"q4_k_m-1",)"
              R"("size":2497281120,"error":null})");
}

TEST(ModelStatus, ManifestFileNameMustStayInsideTheFolder) {
    for (const char* file : {"../escape.gguf", "a/b.gguf", "..", ""}) {
        // The name is pasted in unescaped, which works only while the listed names hold no quotes
        // or backslashes.
        const std::string json = std::string(R"({"id":"i","version":"v","file":")") + file +
                                 R"(","url":"u","size":1,"sha256":"s"})";
        EXPECT_FALSE(parseManifest(json)) << file;
    }
    // The counterpart with a plain file name parses, so the refusals above come from the name. It
    // also shows that an extra key such as "license" is tolerated.
    EXPECT_TRUE(parseManifest(R"({"id":"i","version":"v","file":"m.gguf","url":"u","size":1,)"
                              R"("sha256":"s","license":"x"})"));
}

}  // namespace
}  // namespace vk
