#pragma once
// A recognition engine: pixels in, lines in reading order with their word rectangles out.
// Engines differ per platform; the line boxes are built from their output the same way.
#include <vector>

#include "base/image.h"
#include "base/result.h"
#include "ocr/line_boxes.h"

namespace vk {

class TextRecognizer {
  public:
    virtual ~TextRecognizer() = default;

    // Lines in the engine's reading order. Errors are the user-facing message.
    // May be called from several threads at once.
    virtual Result<std::vector<SourceLine>> recognize(const Image& image) = 0;
};

}  // namespace vk
