// The bound on the work of reading one picture.
#include "ocr/work_bound.h"

#include <algorithm>
#include <cmath>

namespace vk {
namespace {

// Handing the engine a piece costs about this many steps, however small it is.
constexpr double kStepsPerPiece = 5;
// A piece costs a step for every pixel area this large too.
constexpr double kPixelsPerStep = 2000;
// The least bound, for small pictures.
constexpr double kLeastReadingSteps = 12000;
// How many screens of text the bound allows: twice a screen packed with lines as wide
// as itself still refuses the noise and speckle of the adversarial pictures.
constexpr double kScreensOfText = 2;
constexpr double kLargestScreenPixels = 3840.0 * 2160.0;
// Lines of a page of text stand at least this many text heights apart, top to top.
constexpr double kDensestLinePitch = 1.8;
// The text height the bound assumes at least: smaller marks would make a screen of
// "text" hold ever more lines.
constexpr int kLeastBoundTextHeight = 10;

}  // namespace

double readingSteps(const PixelRect& area) {
    const double width = area.width();
    const double height = std::max(area.height(), 1);
    return kStepsPerPiece + std::max(1.0, width / height) + width * height / kPixelsPerStep;
}

double mostReadingSteps(int width, int height, int textHeight, int scale) {
    const double area = static_cast<double>(width) * height;
    const double counted = std::min(1.0, kLargestScreenPixels / std::max(area, 1.0));
    // The picture shrunk evenly to the counted area.
    const double side = std::sqrt(counted);
    const double w = width * side;
    const double h = height * side;
    const int text = std::max(textHeight, kLeastBoundTextHeight);
    const double lines = h / (kDensestLinePitch * text);
    // A line as it is read: a quarter of a text height of room above and below.
    const int lineHeight = (text + 2 * std::max(2, text / 4)) * scale;
    const double line =
        readingSteps(PixelRect{0, 0, static_cast<int>(std::lround(w * scale)), lineHeight});
    return std::max(kLeastReadingSteps, kScreensOfText * lines * line);
}

}  // namespace vk
