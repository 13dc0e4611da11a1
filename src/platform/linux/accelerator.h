#pragma once
// Accelerator texts such as "Control+Shift+G" as GDK key values and modifiers.
#include <optional>
#include <string>

#include <gdk/gdk.h>

namespace vk::gtk {

struct KeyCombination {
    guint keyval = 0;
    GdkModifierType modifiers{};
};

std::optional<KeyCombination> parseAccelerator(const std::string& text);

}  // namespace vk::gtk
