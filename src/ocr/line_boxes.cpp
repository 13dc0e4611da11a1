#include "ocr/line_boxes.h"

#include <cmath>
#include <limits>

namespace vk {
namespace {

// A non-finite operand leaves the running value unchanged.
void widenMin(double& running, double value) {
    if (std::isfinite(value) && value < running) {
        running = value;
    }
}

void widenMax(double& running, double value) {
    if (std::isfinite(value) && value > running) {
        running = value;
    }
}

}  // namespace

std::optional<OcrBox> lineBox(std::span<const WordRect> words, std::uint32_t width,
                              std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = 0;
    double bottom = 0;
    for (const auto& word : words) {
        // The edges are summed in single precision, as the engines report them.
        const float wordRight = word.x + word.width;
        const float wordBottom = word.y + word.height;
        widenMax(right, static_cast<double>(wordRight));
        widenMax(bottom, static_cast<double>(wordBottom));
        widenMin(left, static_cast<double>(word.x));
        widenMin(top, static_cast<double>(word.y));
    }
    // Only the horizontal extent decides whether a line is kept; a line whose words gave
    // no usable vertical position at all would otherwise get a box far outside the image.
    if (!(left < right) || top > bottom) {
        return std::nullopt;
    }
    const double w = width;
    const double h = height;
    return OcrBox{left / w, top / h, (right - left) / w, (bottom - top) / h};
}

std::vector<OcrLine> buildOcrLines(std::span<const SourceLine> lines, std::uint32_t width,
                                   std::uint32_t height) {
    std::vector<OcrLine> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        if (auto box = lineBox(line.words, width, height)) {
            out.push_back(OcrLine{line.text, *box, std::nullopt});
        }
    }
    return out;
}

}  // namespace vk
