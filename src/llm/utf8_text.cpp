// UTF-8 decoding with replacement and UTF-16 code-unit counting over the same sequences.
#include "llm/utf8_text.h"

#include <utility>

namespace vk {
namespace {

struct LeadByte {
    std::size_t length;  // 0: cannot start a sequence
    unsigned char low;   // range of the second byte; later bytes are 0x80 to 0xBF
    unsigned char high;
};

LeadByte leadByte(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms after E0, no surrogates after ED.
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {0, 0, 0};
}

// The bytes of the sequence at `i` and whether it is valid; an invalid one spans the
// longest start of a valid sequence (at least one byte), which becomes one U+FFFD.
std::pair<std::size_t, bool> nextSequence(std::string_view s, std::size_t i) {
    const LeadByte lead = leadByte(static_cast<unsigned char>(s[i]));
    if (lead.length <= 1) {
        return {1, lead.length == 1};
    }
    std::size_t k = 1;
    while (k < lead.length && i + k < s.size()) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        const bool fits = k == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) {
            break;
        }
        ++k;
    }
    return {k, k == lead.length};
}

// Code units of one sequence: only a valid four-byte one is a surrogate pair.
std::uint64_t unitsOf(std::size_t length, bool valid) {
    return valid && length == 4 ? 2 : 1;
}

}  // namespace

std::string utf8WithReplacement(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto [length, valid] = nextSequence(bytes, i);
        if (valid) {
            text.append(bytes, i, length);
        } else {
            text.append("\xEF\xBF\xBD");
        }
        i += length;
    }
    return text;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [length, valid] = nextSequence(text, i);
        units += unitsOf(length, valid);
        i += length;
    }
    return units;
}

std::optional<std::size_t> utf8BytesOfUtf16Units(std::string_view text, std::uint64_t units) {
    std::size_t i = 0;
    std::uint64_t counted = 0;
    while (counted < units) {
        if (i == text.size()) {
            return std::nullopt;
        }
        const auto [length, valid] = nextSequence(text, i);
        counted += unitsOf(length, valid);
        i += length;
    }
    if (counted > units) {
        return std::nullopt;  // the cut falls inside a surrogate pair
    }
    return i;
}

}  // namespace vk
