/*
 * Checks the placement arithmetic against tables of expected coordinates, all in logical pixels.
 * One test gives a panel position from an overlay's geometry and a selection inside it; the other
 * gives a top-right window position from a display and a window width. Both also cover the case
 * with no geometry to work from.
 */
#include <gtest/gtest.h>

#include "app/panel_placement.h"

namespace vk {
namespace {

TEST(PanelPlacement, PutsThePanelBesideTheSelectionWithinTheArea) {
    const WindowGeometry fullHd{1, {0, 0}, {1920, 1080}};
    const WindowGeometry secondHiDpi{2, {3840, 0}, {3840, 2160}};  // 1920 x 1080 logical
    struct Case {
        const char* label;
        std::optional<WindowGeometry> overlay;
        Selection selection;
        double x;
        double y;
    };
    // A 16 pixel gap and a 420 pixel panel explain the x values: 100 + 300 + 16 = 416 on the
    // right, 1500 - 16 - 420 = 1064 on the left, and 1920 - 420 - 16 = 1484 when neither fits.
    const Case cases[] = {
        {"right of the selection", fullHd, {100, 200, 300, 50}, 416, 200},
        {"left when the right side is full", fullHd, {1500, 200, 300, 50}, 1064, 200},
        {"neither side fits", fullHd, {300, 200, 1500, 50}, 1484, 200},
        {"top clamped to 16", fullHd, {100, 5, 300, 50}, 416, 16},
        {"bottom clamped to H - 556", fullHd, {100, 900, 300, 50}, 416, 524},
        {"overlay on a scaled second display", secondHiDpi, {100, 200, 300, 50}, 1920 + 416, 200},
        {"no overlay: a 1440 x 900 area at the origin",
         std::nullopt,
         {1200, 800, 100, 50},
         764,
         344},
    };
    for (const auto& c : cases) {
        const auto at = panelPosition(c.overlay, c.selection);
        EXPECT_DOUBLE_EQ(at.x, c.x) << c.label;
        EXPECT_DOUBLE_EQ(at.y, c.y) << c.label;
    }
}

TEST(TopRightPlacement, UsesThePrimaryDisplayInLogicalPixels) {
    // Scale 2 halves origin and size, so the right edge is 960 + 1280.
    const Display primary{"DP-1", {1920, 0}, {2560, 1440}, 2, true};
    const auto collect = topRightPosition(primary, 360);
    EXPECT_DOUBLE_EQ(collect.x, 960 + 1280 - 360 - 24);
    EXPECT_DOUBLE_EQ(collect.y, 48);
    const auto fallback = topRightPosition(std::nullopt, 440);
    EXPECT_DOUBLE_EQ(fallback.x, 100);
    EXPECT_DOUBLE_EQ(fallback.y, 80);
}

}  // namespace
}  // namespace vk
