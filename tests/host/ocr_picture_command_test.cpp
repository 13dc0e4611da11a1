/*
 * Runs the picture command on raw request bytes and checks the JSON it answers with. The outcomes
 * fall in two layers: a request without a body makes the result itself an error, while a body that
 * cannot be decoded still succeeds and carries `opened` false with a reason. A readable picture
 * gives its size and its lines.
 */
#include "documents/ocr_picture_command.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::ocrFixture;
using testing::readBytes;

CommandRequest rawRequest(Bytes body) {
    CommandRequest request;
    request.window = "documents";
    request.args = nullptr;
    // The picture travels as the raw body, so the JSON arguments stay null.
    request.rawBody = std::move(body);
    request.contentType = "application/octet-stream";
    return request;
}

const testing::PngOnlyPictures kDecoder;

TEST(OcrPictureCommand, AnswersTheSizeAndLinesOfAPicture) {
    const auto result =
        ocrPictureCommand(kDecoder, rawRequest(readBytes(ocrFixture("page-text.png"))));
    ASSERT_TRUE(result) << result.error();
    const Json& answer = result.value().value;
    EXPECT_EQ(answer["opened"], true);
    EXPECT_GT(answer["width"].get<int>(), 0);
    EXPECT_GT(answer["height"].get<int>(), 0);
    ASSERT_EQ(answer["lines"].size(), 2u);
    EXPECT_EQ(answer["lines"][0]["text"], "Quarterly report");
}

TEST(OcrPictureCommand, SaysWhyAPictureCannotBeOpenedAsAnAnswer) {
    // A damaged picture is an answer the page tells apart by its field, not a failure.
    Bytes cut = readBytes(ocrFixture("page-text.png"));
    // A PNG's signature and header chunk take 33 bytes, so this body still starts as a PNG and
    // breaks later, unlike the GIF bytes, which fail at the signature.
    cut.resize(100);
    for (const Bytes& body : {Bytes{'G', 'I', 'F', '8', '9', 'a'}, cut}) {
        const auto result = ocrPictureCommand(kDecoder, rawRequest(body));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result.value().value["opened"], false);
        EXPECT_FALSE(result.value().value["reason"].get<std::string>().empty());
    }
}

TEST(OcrPictureCommand, RefusesARequestWithoutRawBytes) {
    CommandRequest request;
    request.window = "documents";
    const auto result = ocrPictureCommand(kDecoder, request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kExpectedPictureBytesMessage);
}

}  // namespace
}  // namespace vk
