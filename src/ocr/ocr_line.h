#pragma once
// The recognition record every other part of the host and the pages use: a line of text
// with its bounding box as fractions of the recognised image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace vk {

// Fractions of the image: x and w of its width, y and h of its height; origin top left.
struct OcrBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

struct OcrLine {
    std::string text;
    OcrBox box;
    std::optional<double> confidence;  // written as null when absent or not finite
};

struct RecognitionResult {
    std::vector<OcrLine> lines;
    std::uint32_t width = 0;  // pixel size of the recognised image
    std::uint32_t height = 0;
};

Json toJson(const OcrBox& box);
Json toJson(const OcrLine& line);
Json toJson(const std::vector<OcrLine>& lines);
Json toJson(const RecognitionResult& result);

}  // namespace vk
