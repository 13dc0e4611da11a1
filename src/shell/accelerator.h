#pragma once
// Accelerator texts ("Control+Shift+G") read into the combination they stand for: a set
// of modifier keys and one key. Every part of the host reads shortcuts through this one
// parser, so two texts name the same combination exactly when their parsed forms are
// equal, whatever spelling or letter case they use ("Control+G" and "ctrl+g").
#include <optional>
#include <string>
#include <string_view>

namespace vk {

struct AcceleratorModifiers {
    bool control = false;  // "Control", "Ctrl", "CommandOrControl", "CmdOrCtrl"
    bool alt = false;      // "Alt", "Option"
    bool shift = false;    // "Shift"
    bool super = false;    // "Super", "Command", "Cmd": the Windows key
    bool operator==(const AcceleratorModifiers&) const = default;
};

struct Accelerator {
    AcceleratorModifiers modifiers;
    // One spelling per key: "G", "7", "F12", "Space", "PageUp", "/" and so on.
    std::string key;
    bool operator==(const Accelerator&) const = default;
};

// Modifier names, then one key name, joined by "+"; pieces are trimmed and names are
// read without regard to letter case. Nothing when the text names no combination:
// no key, an unknown or empty piece, or no piece at all.
std::optional<Accelerator> parseAccelerator(std::string_view text);

}  // namespace vk
