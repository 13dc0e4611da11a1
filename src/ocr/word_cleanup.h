#pragma once
// What the engine reads that is not text, and how it spells what is.
#include <string>
#include <string_view>
#include <vector>

#include "ocr/background_regions.h"
#include "ocr/reading_order.h"

namespace vk {

// Whether a recognised word is kept. Icons, switches and the ends of frames come back
// as lone symbols: a word without a letter or digit is dropped when the engine was
// unsure of it (confidence 0 to 100), or when it holds a symbol that stands for a
// drawing (a circle read as ©, an arrow read as »).
bool keepWord(std::string_view text, float confidence);

// The engine reads the straight quotes of screen text as curly ones; code and
// identifiers copied with curly quotes would break, so they are put back straight.
std::string straightQuotes(std::string_view text);

// Words of one line, left to right, joined where an underscore found in the picture
// fills the gap between them: the engine reads DATABASE_URL as "DATABASE URL".
std::vector<PlacedWord> joinAcrossUnderscores(std::vector<PlacedWord> words,
                                              const std::vector<PixelRect>& underscores,
                                              int textHeight);

}  // namespace vk
