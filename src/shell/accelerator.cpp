#include "shell/accelerator.h"

#include <array>
#include <utility>
#include <vector>

#include "base/text.h"

namespace vk {
namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> splitAtPlus(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t plus = text.find('+'); plus != std::string_view::npos;
         plus = text.find('+', start)) {
        pieces.push_back(trim(text.substr(start, plus - start)));
        start = plus + 1;
    }
    pieces.push_back(trim(text.substr(start)));
    return pieces;
}

// Sets the flag the name stands for; false when it is no modifier name.
bool addModifier(std::string_view name, AcceleratorModifiers& modifiers) {
    // "Command" is the key beside the space bar that carries the system's logo: the
    // Windows key, which X calls Super. Only the "...OrControl" names mean Control.
    struct Name {
        std::string_view text;
        bool AcceleratorModifiers::*flag;
    };
    static constexpr std::array<Name, 10> names = {{
        {"Control", &AcceleratorModifiers::control},
        {"Ctrl", &AcceleratorModifiers::control},
        {"CommandOrControl", &AcceleratorModifiers::control},
        {"CmdOrCtrl", &AcceleratorModifiers::control},
        {"Alt", &AcceleratorModifiers::alt},
        {"Option", &AcceleratorModifiers::alt},
        {"Shift", &AcceleratorModifiers::shift},
        {"Super", &AcceleratorModifiers::super},
        {"Command", &AcceleratorModifiers::super},
        {"Cmd", &AcceleratorModifiers::super},
    }};
    for (const auto& candidate : names) {
        if (equalsIgnoringCase(name, candidate.text)) {
            modifiers.*candidate.flag = true;
            return true;
        }
    }
    return false;
}

// The one spelling of a key name, or nothing when it names no key.
std::optional<std::string> keyName(std::string_view name) {
    static constexpr std::array<std::string_view, 13> named = {
        "Space", "Enter", "Tab",  "Backspace", "Delete", "Up",      "Down",
        "Left",  "Right", "Home", "End",       "PageUp", "PageDown"};
    for (const auto candidate : named) {
        if (equalsIgnoringCase(name, candidate)) {
            return std::string(candidate);
        }
    }
    if (name.size() == 1) {
        const char c = name[0];
        const bool letterOrDigit =
            isAsciiDigit(c) || (asciiLower(c) >= 'a' && asciiLower(c) <= 'z');
        if (letterOrDigit || std::string_view("-=,./;'`[]\\").find(c) != std::string_view::npos) {
            return std::string(1, asciiUpper(c));
        }
        return std::nullopt;
    }
    // "F" and one or two digits: F1 to F35, the function keys X knows.
    if ((name.size() == 2 || name.size() == 3) && asciiUpper(name[0]) == 'F' &&
        isAsciiDigit(name[1]) && (name.size() == 2 || isAsciiDigit(name[2]))) {
        const int number =
            name.size() == 2 ? name[1] - '0' : (name[1] - '0') * 10 + (name[2] - '0');
        if (number >= 1 && number <= 35) {
            return "F" + std::to_string(number);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Accelerator> parseAccelerator(std::string_view text) {
    const auto pieces = splitAtPlus(text);
    Accelerator accelerator;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (!addModifier(pieces[i], accelerator.modifiers)) {
            return std::nullopt;
        }
    }
    auto key = keyName(pieces.back());
    if (!key) {
        return std::nullopt;
    }
    accelerator.key = std::move(*key);
    return accelerator;
}

}  // namespace vk
