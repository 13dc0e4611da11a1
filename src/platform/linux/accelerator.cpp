/*
 * Turns a shortcut text into the key value and modifier mask GDK works with. The shell's parser
 * splits the text first, then the key name is looked up here and the modifier flags become mask
 * bits. A text that fails at either step gives no combination, so callers have one failure to
 * handle.
 */
#include "platform/linux/accelerator.h"

#include <map>
#include <string>

#include "shell/accelerator.h"

namespace vk::gtk {
namespace {

// The result 0 means no key value was found for the name.
guint keyvalFor(const std::string& key) {
    static const std::map<std::string, guint> named = {
        {"Space", GDK_KEY_space},
        {"Enter", GDK_KEY_Return},
        {"Tab", GDK_KEY_Tab},
        {"Backspace", GDK_KEY_BackSpace},
        {"Delete", GDK_KEY_Delete},
        {"Up", GDK_KEY_Up},
        {"Down", GDK_KEY_Down},
        {"Left", GDK_KEY_Left},
        {"Right", GDK_KEY_Right},
        {"Home", GDK_KEY_Home},
        {"End", GDK_KEY_End},
        {"PageUp", GDK_KEY_Page_Up},
        {"PageDown", GDK_KEY_Page_Down},
        {"-", GDK_KEY_minus},
        {"=", GDK_KEY_equal},
        {",", GDK_KEY_comma},
        {".", GDK_KEY_period},
        {"/", GDK_KEY_slash},
        {";", GDK_KEY_semicolon},
        {"'", GDK_KEY_apostrophe},
        {"`", GDK_KEY_grave},
        {"[", GDK_KEY_bracketleft},
        {"]", GDK_KEY_bracketright},
        {"\\", GDK_KEY_backslash},
    };
    if (const auto it = named.find(key); it != named.end()) {
        return it->second;
    }
    if (key.size() == 1 && g_ascii_isalnum(key[0])) {
        // The unshifted key value: X keyboards put "g" on the key and "G" on its Shift level.
        return gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(key[0])));
    }
    // A lone "F" has already been taken as a letter above. "F5" gives 5, then GDK_KEY_F1 + 4,
    // which works because GDK numbers its function keys consecutively.
    if (key.size() >= 2 && key[0] == 'F') {
        const int number = std::stoi(key.substr(1));
        return GDK_KEY_F1 + static_cast<guint>(number - 1);
    }
    return 0;
}

}  // namespace

std::optional<KeyCombination> keyCombination(std::string_view text) {
    const auto accelerator = parseAccelerator(text);
    if (!accelerator) {
        return std::nullopt;
    }
    const auto& m = accelerator->modifiers;
    guint modifiers = 0;
    if (m.control) {
        modifiers |= GDK_CONTROL_MASK;
    }
    if (m.alt) {
        modifiers |= GDK_MOD1_MASK;
    }
    if (m.shift) {
        modifiers |= GDK_SHIFT_MASK;
    }
    // Super is a virtual modifier in GDK, unlike the Mod1 bit used for Alt.
    if (m.super) {
        modifiers |= GDK_SUPER_MASK;
    }
    const guint keyval = keyvalFor(accelerator->key);
    if (keyval == 0) {
        return std::nullopt;
    }
    return KeyCombination{keyval, static_cast<GdkModifierType>(modifiers)};
}

}  // namespace vk::gtk
