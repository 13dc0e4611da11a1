#pragma once
// Lines in reading order from recognised words. Words of one panel that share a row form
// one line, however far apart they are (a table row, a label and its value), and a line
// never crosses into another panel. Lines are then read top to bottom, and a column on
// the left (a sidebar) before the one on its right.
#include <cstdint>
#include <functional>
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

// Groups words into rows: same panel, and vertical spans that overlap by at least half
// the smaller height. Each row's column starts as its own extent.
std::vector<TextRow> groupRows(std::vector<PlacedWord> words);

// Orders rows for reading. Row A comes before row B when their columns overlap and A is
// higher, or when A's column lies wholly left of B's and no row between them vertically
// spans both columns. Ties and any circular cases fall back to top-most, then left-most.
std::vector<SourceLine> readingOrder(const std::vector<TextRow>& rows);

}  // namespace vk
