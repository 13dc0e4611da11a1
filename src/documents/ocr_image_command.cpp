/*
 * Recognises a page image straight from the request body. The content type is checked first, then
 * the PNG signature, and only a body that passes both reaches the recogniser. A failure at one of
 * these steps ends the command with its message.
 */
#include "documents/ocr_image_command.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "base/png_codec.h"
#include "base/text.h"
#include "ocr/recognize.h"

namespace vk {
namespace {

// The media type without parameters, lower case: "Image/PNG; q=1" gives "image/png".
std::string mediaType(std::string_view contentType) {
    // Without a ';' the search gives npos, and substr then keeps the whole text.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    const auto first = type.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank character is known to exist here, so the backward search succeeds. With one
    // blank on either side of image/png, first is 1 and last is 9, which keeps 9 characters.
    type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
    return asciiLowered(type);
}

bool isBinaryBody(const CommandRequest& request) {
    if (!request.rawBody) {
        return false;
    }
    const std::string type = mediaType(request.contentType);
    return type == "image/png" || type == "application/octet-stream";
}

}  // namespace

CommandResult ocrImageCommand(const CommandRequest& request) {
    if (!isBinaryBody(request)) {
        return fail(kExpectedRawBytesMessage);
    }
    // The body is known to be present, because isBinaryBody refuses a request without one.
    const Bytes& body = *request.rawBody;
    // A bare signature holds no picture.
    if (body.size() <= 8 || !hasPngSignature(body)) {
        return fail(kNotPngMessage);
    }
    auto lines = recognizePng(body);
    if (!lines) {
        return fail(lines.error());
    }
    return CommandOutput::json(toJson(lines.value()));
}

}  // namespace vk
