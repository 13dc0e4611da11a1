#pragma once
// Starting the host when the user logs in, the way the desktop it runs on does it. The
// host is started without extra command-line arguments.
#include "base/result.h"

namespace vk {

class LaunchAtLogin {
  public:
    virtual ~LaunchAtLogin() = default;
    virtual Result<void> enable() = 0;
    // Turning it off when it is already off succeeds.
    virtual Result<void> disable() = 0;
    // Whether the next login starts this very program; the error is why that cannot be told.
    virtual Result<bool> isEnabled() = 0;
};

}  // namespace vk
