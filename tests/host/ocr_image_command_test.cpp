/*
 * Calls ocrImageCommand directly with hand-built requests and checks its answer or its exact
 * error. The fixture moves the cache, temporary and working folders into one scratch folder, and
 * after each test requires that folder to be empty. The tests cover refused requests, a picture
 * that is read, and a machine without language data.
 */
#include "documents/ocr_image_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ocr/ocr_languages.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::ocrFixture;
using testing::pngHeaderOnly;
using testing::readBytes;
using testing::ScopedEnv;
using testing::TempFolder;

// On its own this is refused as not a PNG; one more byte gets it past that check and on to the
// header error.
const Bytes kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

CommandRequest rawRequest(Bytes body, std::string contentType) {
    CommandRequest request;
    request.window = "documents";
    // Null arguments mark the request as one whose content is in rawBody, the reverse of jsonPath
    // below.
    request.args = nullptr;
    request.rawBody = std::move(body);
    request.contentType = std::move(contentType);
    return request;
}

// The page file, if one were written, would land in the cache folder or the working
// folder: point both at an empty folder and check it stays empty.
class OcrImageCommand : public ::testing::Test {
  protected:
    // Must be declared before the two variables, whose initialisers use its path. Members are
    // destroyed in reverse order, so the folder also outlives them.
    TempFolder scratch;
    ScopedEnv cache{"XDG_CACHE_HOME", scratch.path().string()};
    ScopedEnv tmp{"TMPDIR", scratch.path().string()};
    std::filesystem::path oldWorkingFolder = std::filesystem::current_path();

    void SetUp() override { std::filesystem::current_path(scratch.path()); }
    void TearDown() override {
        // Steps out of scratch before the folder is destroyed with the fixture.
        std::filesystem::current_path(oldWorkingFolder);
        EXPECT_TRUE(scratch.isEmpty()) << "something was written while recognising";
    }
};

TEST_F(OcrImageCommand, RefusesAnythingButARawPngBody) {
    Bytes signatureThenJunk = kSignature;
    signatureThenJunk.push_back(0);
    // Longer than the signature, so it is refused for its content and not its length.
    const Bytes notPng(100, 'x');
    struct Case {
        const char* label;
        CommandRequest request;
        std::string message;
    };
    CommandRequest jsonPath;
    jsonPath.window = "documents";
    // The same nine bytes as signatureThenJunk, but sent as JSON numbers: the way they arrive is
    // what gets refused.
    jsonPath.args = Json::array({137, 80, 78, 71, 13, 10, 26, 10, 0});
    // The three cases with a wrong or absent content type carry a readable picture, so the
    // declared type alone causes the refusal. The oversized one claims 11000 x 11000, or 121
    // million pixels, against a limit of 40 million.
    const std::vector<Case> cases = {
        {"arguments through the JSON path", jsonPath, kExpectedRawBytesMessage},
        {"raw body declared as JSON",
         rawRequest(readBytes(ocrFixture("page-text.png")), "application/json"),
         kExpectedRawBytesMessage},
        {"raw body without a content type", rawRequest(readBytes(ocrFixture("page-text.png")), ""),
         kExpectedRawBytesMessage},
        {"text body", rawRequest(readBytes(ocrFixture("page-text.png")), "text/plain"),
         kExpectedRawBytesMessage},
        {"only the signature", rawRequest(kSignature, "image/png"), kNotPngMessage},
        {"shorter than the signature", rawRequest(Bytes{0x89, 0x50}, "image/png"), kNotPngMessage},
        {"empty body", rawRequest(Bytes{}, "application/octet-stream"), kNotPngMessage},
        {"not a PNG", rawRequest(notPng, "application/octet-stream"), kNotPngMessage},
        {"signature, then no image", rawRequest(signatureThenJunk, "image/png"),
         std::string(kRecognitionFailedPrefix) + "the PNG image has no header"},
        // Refused from its header: the file holds no pixels to decode.
        {"a picture over the size limit", rawRequest(pngHeaderOnly(11000, 11000), "image/png"),
         std::string(kRecognitionFailedPrefix) +
             "the picture is too large (11000 x 11000 pixels; at most 40 million are read)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = ocrImageCommand(c.request);
        // Fatal, since error() is read next; one accepted case therefore ends the loop.
        ASSERT_FALSE(result);
        // A message ending in ": " is a bare prefix whose detail may vary, so only the start is
        // compared. Others must match in full.
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(result.error().starts_with(c.message)) << result.error();
        } else {
            EXPECT_EQ(result.error(), c.message);
        }
    }
}

TEST_F(OcrImageCommand, AnswersTheLinesOfARawPng) {
    // Parameters after the media type do not matter, nor does its case.
    const auto result =
        ocrImageCommand(rawRequest(readBytes(ocrFixture("page-text.png")), "Image/PNG; q=1"));
    ASSERT_TRUE(result) << result.error();
    const Json& lines = result.value().value;
    ASSERT_TRUE(lines.is_array());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "Quarterly report");
    // The key is present but null: no confidence is claimed for a line.
    EXPECT_TRUE(lines[0]["confidence"].is_null());
    // The lines travel as JSON, so the raw bytes of the result stay unset.
    EXPECT_FALSE(result.value().bytes.has_value());
}

TEST_F(OcrImageCommand, ReportsMissingLanguageData) {
    TempFolder emptyData;
    // Tesseract looks for its language files under this variable. The picture is the one read
    // successfully above, which leaves the empty data folder as the reason for the error.
    ScopedEnv data("TESSDATA_PREFIX", emptyData.path().string());
    const auto result = ocrImageCommand(
        rawRequest(readBytes(ocrFixture("page-text.png")), "application/octet-stream"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kNoOcrLanguageMessage);
}

}  // namespace
}  // namespace vk
