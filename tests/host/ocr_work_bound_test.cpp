// The bound on the work of reading one picture grows with the picture up to a 4K screen.
#include "ocr/work_bound.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(WorkBound, GrowsWithThePictureUpToA4KScreen) {
    // Small pictures get the floor.
    EXPECT_DOUBLE_EQ(mostReadingSteps(800, 600, 10, 2), 12000);
    // A 4K screen of two code panes at 14 px came to about 15,100 steps: it is read, with
    // room for a denser one.
    const double screen = mostReadingSteps(3840, 2160, 10, 2);
    EXPECT_GT(screen, 3 * 15108.0);
    // Beyond a 4K screen's area the bound stays.
    EXPECT_NEAR(mostReadingSteps(7680, 4320, 10, 2), screen, screen * 0.01);
    EXPECT_NEAR(mostReadingSteps(6320, 6320, 10, 2), screen, screen * 0.01);
    // Marks smaller than ordinary text earn no larger bound.
    EXPECT_DOUBLE_EQ(mostReadingSteps(3840, 2160, 5, 2), screen);
}

TEST(WorkBound, AScreenFullOfTextFitsAndSeveralDoNot) {
    // Lines of 10 pixel text every 18 pixels down a 4K screen, each read as one piece 3840
    // wide and padded as the recogniser pads them, enlarged twice.
    const PixelRect line{0, 0, 3840 * 2, (10 + 2 * 2) * 2};
    const double full = (2160.0 / 18) * readingSteps(line);
    // Ten thousand glyph-sized marks, each handed to the engine on its own, cost more than
    // a screen of text of their picture's size.
    const PixelRect mark{0, 0, 22, 18};
    EXPECT_GT(10000 * readingSteps(mark), mostReadingSteps(2000, 2000, 5, 2));
    EXPECT_LT(full, mostReadingSteps(3840, 2160, 10, 2));
    EXPECT_GT(4 * full, mostReadingSteps(3840, 2160, 10, 2));
}

}  // namespace
}  // namespace vk
