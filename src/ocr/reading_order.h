#pragma once
// Lines in reading order from the rows of recognised words (one row per line the ink
// shows, see text_lines.h). A row is first cut into stretches where its words stand far
// apart (table cells, two text columns, a label and its value, a line number and its
// code); each stretch is a line of its own. Lines then go top to bottom, a column on the
// left (a sidebar) before the one on its right; inside one panel, text columns are read
// one after the other and a table row by row.
#include <cstdint>
#include <string>
#include <vector>

#include "ocr/line_boxes.h"

namespace vk {

struct PlacedWord {
    std::string text;
    WordRect rect;  // pixels of the original picture
    std::int32_t panel = 0;
    float confidence = 100;  // the engine's, 0 to 100
};

struct TextRow {
    std::vector<PlacedWord> words;  // left to right
    std::int32_t panel = 0;
    WordRect bounds;
    // How far the row's panel reaches to either side of it: the row's column.
    float columnLeft = 0;
    float columnRight = 0;
};

// The stretches of a row of words (left to right): a gap between two words of at least
// twice the row's median gap between words ends a stretch. The median counts as at least
// a narrow space (0.3 text heights), and a gap of two text heights always ends one, so a
// row whose words all stand far apart (one word per table cell) is cut at every gap.
// Each stretch keeps the row's panel and column; its bounds are its words'.
std::vector<TextRow> splitIntoStretches(TextRow row, float textHeight);

// Orders rows for reading. Row A comes before row B when their columns overlap and A is
// higher, or when A's column lies wholly left of B's and no row between them vertically
// spans both columns. Rows of one panel follow that panel's own layout (see
// panelOrder). Ties and any circular cases fall back to top-most, then left-most.
std::vector<SourceLine> readingOrder(const std::vector<TextRow>& rows);

// The reading order of the rows of one panel, as indices into `rows`. The panel is cut
// recursively. An empty band across the whole part, a line high or more, cuts it first
// (a heading above two columns, a footer below them). Where a gutter (an empty band about a line
// high wide) runs from top to bottom of the part being read, with text on both sides of it over at
// least two rows, the part is read as columns, left to right, when its columns are text (three
// words a line or more on every side), or when their lines hardly line up and each has three or
// more (a list beside a page); otherwise it is a table (cells side by side on the same
// rows: a grid, labels and values, line numbers and code) and is read row by row, each
// row left to right. Where no gutter runs through, the part is cut at its widest empty
// bands across, and the pieces are read top to bottom.
std::vector<std::size_t> panelOrder(const std::vector<TextRow>& rows,
                                    const std::vector<std::size_t>& members);

}  // namespace vk
