#pragma once
// The notification-area icon and its menu.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vk {

struct TrayMenuEntry {
    std::string id;  // empty: a separator
    std::string text;

    static TrayMenuEntry separator() { return {}; }
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    Bytes iconPng;
    std::vector<TrayMenuEntry> menu;
};

class Tray {
  public:
    virtual ~Tray() = default;
    // Builds the icon and menu; `onSelect` receives an entry's id, on the main thread.
    virtual Result<void> create(const TraySpec& def,
                                std::function<void(const std::string&)> onSelect) = 0;
    // Shows `accelerator` beside the entry, or no hint when empty.
    virtual Result<void> setHint(const std::string& id,
                                 const std::optional<std::string>& accelerator) = 0;
};

}  // namespace vk
