#pragma once
// System-wide key combinations that reach this process whichever window has the focus.
#include <functional>
#include <string>

#include "base/result.h"

namespace vk {

class GlobalShortcuts {
  public:
    virtual ~GlobalShortcuts() = default;
    // `accelerator` is read with parseAccelerator (shell/accelerator.h), so texts whose
    // parsed forms are equal are one combination, which can be added only once.
    // `onPress` runs on the main thread once per press (holding the keys does not repeat).
    // The error is the reason the combination cannot be had.
    virtual Result<void> add(const std::string& accelerator, std::function<void()> onPress) = 0;
    virtual void removeAll() = 0;
};

}  // namespace vk
