#pragma once
// Copies a display's pixels from the X server: shared memory when the server offers it,
// a plain XGetImage otherwise.
#include "shell/screen_capture.h"

namespace vk::gtk {

class X11ScreenCapture final : public ScreenCapture {
  public:
    Result<Image> capture(const Display& display) const override;
};

}  // namespace vk::gtk
