#pragma once
// How much reading a picture takes, and how much the recogniser agrees to do: a picture
// that would take more is refused rather than read for minutes.
#include "ocr/background_regions.h"

namespace vk {

// Roughly what reading one rectangle of a line costs, in steps of about one letter (well
// under a millisecond of one core each on screen text): the engine scales a line to a
// fixed height and reads along it, so a line costs about as many steps as it is heights
// long, and at least one; it also looks at every pixel of the rectangle, and every
// rectangle handed to it costs a few steps of its own.
double readingSteps(const PixelRect& area);

// The most steps read from a `width` x `height` picture whose text is `textHeight`
// pixels tall, read enlarged `scale` times. The bound is twice what a screen of
// text of the picture's size would take (lines of its text height packed down the
// picture, each as wide as the picture), and never less than a fixed floor for small
// pictures. Only the picture's area up to that of a 4K screen counts: beyond, the bound
// stays, so that a huge picture of noise, fine patterns or textures is refused.
double mostReadingSteps(int width, int height, int textHeight, int scale);

}  // namespace vk
