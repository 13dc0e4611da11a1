#pragma once
// The displays attached to this machine and the pointer, in physical pixels.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/window_system.h"

namespace vk {

struct Display {
    std::string name;
    PhysicalPoint position;
    PhysicalSize size;
    double scale = 1;  // physical pixels per logical pixel
    bool primary = false;
};

class Displays {
  public:
    virtual ~Displays() = default;
    virtual Result<std::vector<Display>> list() const = 0;
    // The primary display, or none when the system names none.
    virtual Result<std::optional<Display>> primary() const = 0;
    virtual Result<PhysicalPoint> pointer() const = 0;
};

}  // namespace vk
