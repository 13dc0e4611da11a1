#pragma once
// Lines in reading order from the rows of recognised words (one row per line the ink
// shows, see text_lines.h): top to bottom, and a column on the left (a sidebar) before
// the one on its right.
#include <cstdint>
#include <string>
#include <vector>

#include "ocr/line_boxes.h"

namespace vk {

struct PlacedWord {
    std::string text;
    WordRect rect;  // pixels of the original picture
    std::int32_t panel = 0;
};

struct TextRow {
    std::vector<PlacedWord> words;  // left to right
    std::int32_t panel = 0;
    WordRect bounds;
    // How far the row's panel reaches to either side of it: the row's column.
    float columnLeft = 0;
    float columnRight = 0;
};

// Orders rows for reading. Row A comes before row B when their columns overlap and A is
// higher, or when A's column lies wholly left of B's and no row between them vertically
// spans both columns. Ties and any circular cases fall back to top-most, then left-most.
std::vector<SourceLine> readingOrder(const std::vector<TextRow>& rows);

}  // namespace vk
