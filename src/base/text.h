#pragma once
// Small text helpers shared by the whole host: ASCII case folding, percent-encoding and
// text made safe to show on a terminal.
#include <string>
#include <string_view>

namespace vk {

constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the two texts are equal when ASCII letters are compared without case; other
// bytes (UTF-8 included) must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Whether `text` starts with `prefix`, ASCII letters compared without case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The text with ASCII letters in lower case.
std::string asciiLowered(std::string_view text);

// Every byte other than ASCII letters, digits, '-', '.', '_' and '~' becomes %XX.
std::string percentEncode(std::string_view text);

// The text with every C0 and C1 control character other than tab and line feed (DEL
// included), and every byte that is not part of valid UTF-8, replaced by U+FFFD. A
// terminal obeys such characters (clearing the screen, setting its title, writing the
// clipboard), so text from a file passes through this before it is shown on one.
std::string terminalSafe(std::string_view text);

}  // namespace vk
