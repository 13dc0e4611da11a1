#pragma once
// The `ocr_image` command: recognises one page image that a page sends as the raw PNG
// bytes of its request body. Runs in the background. The picture is recognised from
// memory, so no page file is written.
#include "shell/command_registry.h"

namespace vk {

inline constexpr const char* kExpectedRawBytesMessage = "Expected the page image as raw bytes";
inline constexpr const char* kNotPngMessage = "The page image is not a PNG";

// Result: the JSON list of recognised lines.
CommandResult ocrImageCommand(const CommandRequest& request);

}  // namespace vk
