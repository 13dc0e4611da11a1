#pragma once
// Displays from XRandR's monitor list and the pointer from the X server.
#include "shell/displays.h"

namespace vk::gtk {

class X11Displays final : public Displays {
  public:
    Result<std::vector<Display>> list() const override;
    Result<std::optional<Display>> primary() const override;
    Result<PhysicalPoint> pointer() const override;
};

}  // namespace vk::gtk
