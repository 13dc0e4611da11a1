#pragma once
// Line boxes from word boxes, independent of the recognition engine: an engine reports
// its lines in reading order, each with its joined text and the pixel rectangles of its
// words, and this turns them into OcrLines with boxes as fractions of the image.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ocr/ocr_line.h"

namespace vk {

// A word's rectangle in pixels, single precision as engines report it.
struct WordRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct SourceLine {
    std::string text;
    std::vector<WordRect> words;
};

// The union of the word rectangles as fractions of a `width` x `height` image, or nothing
// when the line has no horizontal extent (no words, or zero total width) or no vertical
// position at all. Non-finite coordinates are skipped.
std::optional<OcrBox> lineBox(std::span<const WordRect> words, std::uint32_t width,
                              std::uint32_t height);

// One OcrLine per source line that has a box, in the source's order; confidence null.
std::vector<OcrLine> buildOcrLines(std::span<const SourceLine> lines, std::uint32_t width,
                                   std::uint32_t height);

}  // namespace vk
