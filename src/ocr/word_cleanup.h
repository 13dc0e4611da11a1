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

// Whether a word is a drawing the engine read as a bracket: the round knob of a switch or
// the ring of a radio button comes back as "(" or ")", but wider than it is tall, which
// no bracket of text is.
bool isRoundDrawing(std::string_view text, const WordRect& rect);

// Whether a stretch is a lone bracket: in a row beside other stretches, that is the
// rounded end of a switch or a radio button, not text.
bool isLoneBracket(const std::vector<PlacedWord>& stretch);

// The engine reads the straight quotes of screen text as curly ones; code and
// identifiers copied with curly quotes would break, so they are put back straight.
std::string straightQuotes(std::string_view text);

// Whether a line's glyphs reach the top or bottom edge of the picture: a selection that
// cuts through a line leaves only the upper or lower part of its letters.
bool cutByEdge(const PixelRect& line, int height);

// What is kept of a line that the picture's edge cuts through: its words when all of
// them read as words with the engine sure of each (confidence 0 to 100), nothing
// otherwise. Half letters come back as confident-looking garbage, but not with every
// word of the line sure.
std::vector<PlacedWord> wordsOfACutLine(std::vector<PlacedWord> words);

// The words of a line that starts with a bullet (left to right), with the bullet as
// "•": the engine reads it as "*", "e", "o" and the like, or drops it.
std::vector<PlacedWord> withBullet(std::vector<PlacedWord> words, const PixelRect& bullet);

// Words of one line, left to right, joined where an underscore found in the picture
// fills the gap between them: the engine reads DATABASE_URL as "DATABASE URL".
std::vector<PlacedWord> joinAcrossUnderscores(std::vector<PlacedWord> words,
                                              const std::vector<PixelRect>& underscores,
                                              int textHeight);

}  // namespace vk
