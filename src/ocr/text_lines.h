#pragma once
// Where the lines of text are, found from the ink itself rather than left to the engine:
// the engine's own page layout drops lone numbers (line numbers beside empty code lines,
// a badge on its own), takes a column of digits for vertical text, and splits table rows.
// Each line found here is read on its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ocr/background_regions.h"
#include "ocr/ink_image.h"

namespace vk {

// A connected blob of ink: usually a glyph, or a part of one.
struct InkBlob {
    PixelRect bounds;
    int pixels = 0;
};

struct Glyphs {
    std::vector<InkBlob> blobs;  // rules, frames and pictures left out
    int textHeight = 1;          // a typical glyph height in pixels
};

// The glyph-like blobs of an ink image (dark ink on white, as inkImage makes it). None
// when no blob is as tall as the smallest legible letter.
Glyphs findGlyphs(const GreyImage& ink);

struct TextLine {
    PixelRect bounds;
    std::int32_t panel = 0;
    // Stretches of the line separated by a gap of at least twice the text height (table
    // cells, a label and its value), left to right; each is read on its own.
    std::vector<PixelRect> pieces;
    int baseline = 0;  // the row the line's letters stand on (their usual bottom)
    // The bullet the line starts with: a small filled round dot before its first word.
    std::optional<PixelRect> bullet;
};

using PanelLookup = std::function<std::int32_t(int x, int y)>;

// Glyphs of one panel whose vertical spans overlap form a line; punctuation, accents and
// dots join the line they sit on, and are dropped when they sit on none. Lines are
// returned top to bottom.
std::vector<TextLine> findTextLines(const Glyphs& glyphs, const PanelLookup& panelAt);

// Underscores on a line: short horizontal strokes of ink below its baseline, found in the
// ink itself because an underscore often touches the letters beside it. The engine reads
// them as spaces.
std::vector<PixelRect> underscoresOn(const GreyImage& ink, const TextLine& line, int textHeight);

}  // namespace vk
