/*
 * Works on bytes without consulting the locale, so results do not vary with the user's settings.
 * Case folding changes ASCII letters alone and leaves multi-byte UTF-8 sequences intact. Making
 * text terminal-safe needs a strict decoder first, because the controls U+0080 to U+009F take two
 * bytes and show only once decoded.
 */
#include "base/text.h"

namespace vk {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string asciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = asciiLower(c);
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed: without the cast, 0xC3 could be negative and the shift below
        // would index before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t sequenceLength(std::string_view text, char32_t& decoded) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        decoded = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // Keeps the loop below from reading past the end when the text stops in mid-sequence.
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 AF has the right shape
    // but decodes to 0x2F, below the smallest 0x800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    decoded = value;
    return length;
}

}  // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = sequenceLength(text, c);
        if (length == 0) {
            out += kReplacement;
            // Skips a single byte, so a good character after a broken lead survives: E2 41 gives
            // U+FFFD, then A.
            text.remove_prefix(1);
            continue;
        }
        // Tests the decoded value, not the bytes: C2 9B is U+009B and is replaced, while the 9B
        // inside a longer valid character stays.
        const bool control = (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F);
        if (control) {
            out += kReplacement;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace vk
