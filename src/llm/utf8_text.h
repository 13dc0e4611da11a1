#pragma once
// UTF-8 text as the model runner meets it: the program's output decoded with replacement,
// and lengths that pages count in UTF-16 code units (a script string's length) turned into
// byte counts of the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Decodes `bytes` as UTF-8, replacing each invalid sequence with U+FFFD.
std::string utf8WithReplacement(std::string_view bytes);

// The length of `text` in UTF-16 code units: two for a character beyond U+FFFF, one for
// any other, and one for each U+FFFD that an invalid sequence decodes to.
std::size_t utf16Length(std::string_view text);

// How many bytes of `text` its first `units` UTF-16 code units take; nullopt when `units`
// is beyond the text or ends between the two halves of a surrogate pair.
std::optional<std::size_t> utf8BytesOfUtf16Units(std::string_view text, std::uint64_t units);

}  // namespace vk
