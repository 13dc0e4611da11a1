#include "platform/linux/accelerator.h"

#include <map>
#include <sstream>
#include <vector>

namespace vk::gtk {
namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<GdkModifierType> modifierFor(const std::string& name) {
    static const std::map<std::string, GdkModifierType> modifiers = {
        {"Command", GDK_CONTROL_MASK},
        {"Cmd", GDK_CONTROL_MASK},
        {"Control", GDK_CONTROL_MASK},
        {"Ctrl", GDK_CONTROL_MASK},
        {"CommandOrControl", GDK_CONTROL_MASK},
        {"CmdOrCtrl", GDK_CONTROL_MASK},
        {"Alt", GDK_MOD1_MASK},
        {"Option", GDK_MOD1_MASK},
        {"Shift", GDK_SHIFT_MASK},
        {"Super", GDK_SUPER_MASK},
    };
    const auto it = modifiers.find(name);
    return it == modifiers.end() ? std::nullopt : std::optional(it->second);
}

guint keyvalFor(const std::string& name) {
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
    if (const auto it = named.find(name); it != named.end()) {
        return it->second;
    }
    if (name.size() == 1 && g_ascii_isalnum(name[0])) {
        return gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(name[0])));
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && g_ascii_isdigit(name[1]) &&
        (name.size() == 2 || g_ascii_isdigit(name[2]))) {
        const int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 35) {
            return GDK_KEY_F1 + static_cast<guint>(number - 1);
        }
    }
    return 0;
}

}  // namespace

std::optional<KeyCombination> parseAccelerator(const std::string& text) {
    std::vector<std::string> pieces;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, '+')) {
        pieces.push_back(trim(piece));
    }
    if (pieces.empty()) {
        return std::nullopt;
    }
    KeyCombination combination;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const auto modifier = modifierFor(pieces[i]);
        if (!modifier) {
            return std::nullopt;
        }
        combination.modifiers = static_cast<GdkModifierType>(combination.modifiers | *modifier);
    }
    combination.keyval = keyvalFor(pieces.back());
    if (combination.keyval == 0) {
        return std::nullopt;
    }
    return combination;
}

}  // namespace vk::gtk
