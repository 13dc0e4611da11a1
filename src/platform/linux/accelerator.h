#pragma once
// Accelerator texts ("Control+Shift+G") as GDK key values and modifiers. The text is
// read by the host's own accelerator parser; only the mapping to GDK lives here.
#include <gdk/gdk.h>

#include <optional>
#include <string_view>

namespace vk::gtk {

struct KeyCombination {
    guint keyval = 0;
    GdkModifierType modifiers{};
};

// Nothing when the text names no combination.
std::optional<KeyCombination> keyCombination(std::string_view accelerator);

}  // namespace vk::gtk
