#pragma once
// Which display a capture freezes: the one under the pointer.
#include <vector>

#include "shell/displays.h"

namespace vk {

// The first display whose rectangle holds the pointer, both in physical pixels; the first
// display when none does. `displays` must not be empty.
const Display& displayUnderPointer(const std::vector<Display>& displays, PhysicalPoint pointer);

}  // namespace vk
