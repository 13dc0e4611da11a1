/*
 * Hands the decoder's pixels straight to recognition, and treats a picture that can't be decoded
 * as an ordinary answer, while a missing body or failed recognition is a command error.
 */
#include "documents/ocr_picture_command.h"

#include "base/png_codec.h"
#include "ocr/ocr_line.h"
#include "ocr/recognize.h"

namespace vk {

CommandResult ocrPictureCommand(const PictureDecoder& decoder, const CommandRequest& request) {
    if (!request.rawBody) {
        return fail(kExpectedPictureBytesMessage);
    }
    // The PNG pixel limit is passed for every picture, JPEG included.
    auto image = decoder.decode(*request.rawBody, kMaxPngPixels);
    if (!image) {
        return CommandOutput::json(Json{{"opened", false}, {"reason", image.error()}});
    }
    const auto width = image.value().width;
    const auto height = image.value().height;
    auto lines = recognizeImage(image.value());
    if (!lines) {
        return fail(lines.error());
    }
    return CommandOutput::json(Json{
        {"opened", true}, {"width", width}, {"height", height}, {"lines", toJson(lines.value())}});
}

}  // namespace vk
