/*
 * Checks the path from a pointer and a selection to a cut image: which display is chosen, how page
 * units become pixels, and how the held screenshot is used up. `CaptureState` carries the
 * screenshot between steps: `hold` fills it, encoding it as PNG leaves it there, and
 * `captureSelection` empties it whether or not the cut succeeds. The tests use made-up displays
 * and a synthetic picture, so no real screen is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture/capture_commands.h"
#include "capture/display_choice.h"
#include "capture/region.h"

namespace vk {
namespace {

TEST(DisplayUnderPointer, PicksTheDisplayHoldingThePointerInPhysicalPixelsOrTheFirst) {
    // The window system gives every rectangle in physical pixels, whatever the scale.
    const std::vector<Display> displays = {
        {"left", {-1280, -200}, {1280, 1024}, 1, false},
        {"main", {0, 0}, {1920, 1080}, 1, true},
        {"hidpi", {1920, 0}, {2560, 1440}, 2, false},
    };
    // Two displays side by side at 200%: the first must not claim the second's pointer.
    const std::vector<Display> scaled = {
        {"first", {0, 0}, {1280, 800}, 2, true},
        {"second", {1280, 0}, {1280, 800}, 2, false},
    };
    // The display list is held by reference, so both vectors above must outlive the table.
    struct Case {
        const char* label;
        const std::vector<Display>& displays;
        PhysicalPoint pointer;
        const char* expected;
    };
    // Rectangles include their left edge and exclude the right one: x = 1920 is outside "main" (0
    // to 1919) and inside "hidpi". With the scale wrongly applied, "first" would reach x = 2559
    // and claim the pointer at 1500. A pointer outside them all gets the first display in the
    // list, even when another is nearer.
    const Case cases[] = {
        {"negative origin", displays, {-5, -100}, "left"},
        {"main display", displays, {100, 100}, "main"},
        {"right edge belongs to the next display", displays, {1920, 10}, "hidpi"},
        {"far inside the scaled display", displays, {1920 + 2000, 1000}, "hidpi"},
        {"outside every display", displays, {99999, 99999}, "left"},
        {"on the first of two scaled displays", scaled, {1000, 300}, "first"},
        {"on the second of two scaled displays", scaled, {1500, 300}, "second"},
        {"below two scaled displays", scaled, {1500, 900}, "first"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayUnderPointer(c.displays, c.pointer).name, c.expected) << c.label;
    }
}

TEST(RegionInPixels, ScalesRoundsClampsAndClips) {
    struct Case {
        const char* label;
        PageRect selection;
        double viewWidth;
        std::optional<PixelRect> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The factor is 1920 / viewWidth and serves both axes, so a view 960 wide doubles everything:
    // 0.25 becomes 0.5 and rounds to 1, 10.25 becomes 20.5 and rounds to 21. Clipping leaves 1920
    // - 1900 = 20 by 1080 - 1070 = 10. A negative x moves to 0 without shortening the width. At y
    // = 1077 only 3 rows remain, which is too few.
    const Case cases[] = {
        {"same size", {10, 20, 300, 40}, 1920, PixelRect{10, 20, 300, 40}},
        {"scaled display doubles", {10, 20, 300, 40}, 960, PixelRect{20, 40, 600, 80}},
        {"halves round away from zero", {0.25, 0.25, 10.25, 10.25}, 960, PixelRect{1, 1, 21, 21}},
        {"clipped at the right and bottom",
         {1900, 1070, 300, 300},
         1920,
         PixelRect{1900, 1070, 20, 10}},
        {"negative and NaN become 0", {-50, nan, 100, 100}, 1920, PixelRect{0, 0, 100, 100}},
        {"3 pixels high after clipping", {10, 1077, 300, 40}, 1920, std::nullopt},
        {"starts past the edge", {5000, 10, 300, 40}, 1920, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rect = regionInPixels(c.selection, c.viewWidth, 1920, 1080);
        if (!c.expected) {
            ASSERT_FALSE(rect.ok()) << c.label;
            EXPECT_EQ(rect.error(), "The selection is too small") << c.label;
            continue;
        }
        ASSERT_TRUE(rect.ok()) << c.label << ": " << rect.error();
        EXPECT_EQ(rect.value().x, c.expected->x) << c.label;
        EXPECT_EQ(rect.value().y, c.expected->y) << c.label;
        EXPECT_EQ(rect.value().w, c.expected->w) << c.label;
        EXPECT_EQ(rect.value().h, c.expected->h) << c.label;
    }
}

// Each pixel records its own position, x in red and y in green, so a test can read from a cut's
// first pixel where the cut began. The casts wrap at 256, so positions are unique only up to that
// size.
Image gradient(std::uint32_t width, std::uint32_t height) {
    Image image{width, height, {}};
    image.rgba.resize(image.stride() * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = &image.rgba[y * image.stride() + x * 4];
            px[0] = static_cast<std::uint8_t>(x);
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = 7;
            px[3] = 255;
        }
    }
    return image;
}

TEST(CaptureSelection, CutsTheRegionAndAlwaysEmptiesTheState) {
    CaptureState state;
    state.hold(gradient(200, 100));
    Image seen;
    // Takes the place of text recognition: it keeps a copy of the region for the checks below and
    // reports no lines, which is still a success.
    const auto result = captureSelection(state, {50, 10, 20, 30}, 100, [&](const Image& region) {
        seen = region;
        return Result<std::vector<OcrLine>>(std::vector<OcrLine>{});
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().width, 40u);
    EXPECT_EQ(result.value().height, 60u);
    ASSERT_EQ(seen.width, 40u);
    EXPECT_EQ(seen.rgba[0], 100);  // x = 50 page pixels * 2
    EXPECT_EQ(seen.rgba[1], 20);
    EXPECT_FALSE(state.peek()) << "the screenshot is released once a region was cut";

    // The state is empty now, so the call fails before it needs a recogniser and a null one will
    // do. The same holds for the selection that is too small.
    const auto again = captureSelection(state, {50, 10, 20, 30}, 100, nullptr);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "No screenshot is held");

    state.hold(gradient(200, 100));
    // The view is as wide as the image, so the factor is 1 and the region stays one pixel by one.
    const auto tiny = captureSelection(state, {0, 0, 1, 1}, 200, nullptr);
    ASSERT_FALSE(tiny.ok());
    EXPECT_EQ(tiny.error(), "The selection is too small");
    EXPECT_FALSE(state.peek()) << "a failed cut empties the state too";
}

TEST(HeldScreenshot, EncodesWithoutReleasingIt) {
    CaptureState state;
    EXPECT_EQ(heldScreenshotPng(state).error(), "No screenshot is held");
    state.hold(gradient(16, 8));
    const auto png = heldScreenshotPng(state);
    ASSERT_TRUE(png.ok());
    // A PNG begins with the byte 0x89 followed by "PNG", so index 1 holds the 'P'.
    EXPECT_EQ(png.value()[1], 'P');
    EXPECT_TRUE(state.peek());
}

}  // namespace
}  // namespace vk
