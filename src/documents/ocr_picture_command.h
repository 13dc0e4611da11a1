#pragma once
// The `ocr_picture` command: recognises a picture file (PNG or JPEG) that a page sends as
// the raw bytes of its request body. The platform's decoder turns it upright (EXIF
// orientation) into pixels, which recognition reads from memory. Runs in the background.
//
// Result: {"opened": true, "width", "height", "lines"} for a picture that was read, or
// {"opened": false, "reason"} with the decoder's reason for one that cannot be opened, so
// that pages tell a damaged file from a failure of recognition without reading messages.
#include "shell/command_registry.h"
#include "shell/picture_decoder.h"

namespace vk {

inline constexpr const char* kExpectedPictureBytesMessage = "Expected the picture as raw bytes";

CommandResult ocrPictureCommand(const PictureDecoder& decoder, const CommandRequest& request);

}  // namespace vk
