#pragma once
// Copies what a display shows into memory.
#include "base/image.h"
#include "base/result.h"
#include "shell/displays.h"

namespace vk {

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    // The display's pixels, RGBA, at its physical resolution.
    virtual Result<Image> capture(const Display& display) const = 0;
};

}  // namespace vk
