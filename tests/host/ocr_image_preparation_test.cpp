// The picture the engine reads: backgrounds found, every text turned into dark ink on
// white, panels kept apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ocr/background_regions.h"
#include "ocr/ink_image.h"
#include "ocr/panels.h"

namespace vk {
namespace {

// An opaque RGBA picture painted with rectangles, later ones on top.
class Canvas {
  public:
    Canvas(int width, int height, Rgb paper)
        : image_{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}} {
        image_.rgba.resize(image_.stride() * image_.height);
        fill(0, 0, width, height, paper);
    }
    Canvas& fill(int x, int y, int w, int h, Rgb colour) {
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                set(col, row, colour);
            }
        }
        return *this;
    }
    void set(int x, int y, Rgb colour, std::uint8_t alpha = 255) {
        std::uint8_t* px =
            &image_
                 .rgba[(static_cast<std::size_t>(y) * image_.width + static_cast<std::size_t>(x)) *
                       4];
        px[0] = colour.r;
        px[1] = colour.g;
        px[2] = colour.b;
        px[3] = alpha;
    }
    const Image& image() const { return image_; }

  private:
    Image image_;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPage{250, 250, 250};
constexpr Rgb kSidebar{38, 40, 44};
constexpr Rgb kLightText{215, 218, 224};
constexpr Rgb kDarkText{32, 33, 36};
constexpr Rgb kBlueButton{26, 115, 232};

std::uint8_t inkAt(const GreyImage& ink, int x, int y) {
    return ink.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width) +
                      static_cast<std::size_t>(x)];
}

// A dark sidebar with light text beside a light page with dark text and a blue button
// with white text: the usual screen where a single global threshold loses one side.
Canvas sidebarScreen() {
    Canvas canvas(160, 80, kPage);
    canvas.fill(0, 0, 50, 80, kSidebar);
    canvas.fill(10, 20, 2, 12, kLightText);    // a stroke of light text in the sidebar
    canvas.fill(70, 20, 2, 12, kDarkText);     // a stroke of dark text on the page
    canvas.fill(90, 45, 50, 20, kBlueButton);  // a button ...
    canvas.fill(110, 50, 2, 10, kWhite);       // ... with white text on it
    return canvas;
}

TEST(InkImage, TurnsTextOfEveryPolarityIntoDarkInkOnWhitePaper) {
    const BackgroundMap map = mapBackgrounds(sidebarScreen().image());
    const GreyImage ink = inkImage(map);
    ASSERT_EQ(ink.width, 160);
    ASSERT_EQ(ink.height, 80);
    struct Spot {
        const char* what;
        int x;
        int y;
        bool inked;
    };
    for (const Spot& spot :
         {Spot{"light text on the dark sidebar", 10, 25, true},
          Spot{"dark text on the page", 71, 25, true},
          Spot{"white text on the blue button", 111, 55, true}, Spot{"the sidebar", 30, 60, false},
          Spot{"the page", 120, 20, false}, Spot{"the button", 95, 50, false},
          Spot{"the seam between sidebar and page", 49, 40, false},
          Spot{"the page side of that seam", 50, 40, false}}) {
        SCOPED_TRACE(spot.what);
        if (spot.inked) {
            EXPECT_LT(inkAt(ink, spot.x, spot.y), 40);
        } else {
            EXPECT_EQ(inkAt(ink, spot.x, spot.y), 255);
        }
    }
}

TEST(InkImage, ReadsABadgeAsBackgroundWithoutInkingItsSmoothedEdge) {
    // A 16 pixel tall badge whose text leaves only thin strips of padding above and below,
    // with a one pixel edge that mixes the badge's colour with the page's.
    constexpr Rgb kBadge{165, 243, 252};
    constexpr Rgb kEdge{210, 249, 253};
    Canvas canvas(140, 40, kWhite);
    canvas.fill(19, 11, 102, 18, kEdge);
    canvas.fill(20, 12, 100, 16, kBadge);
    for (int x = 30; x < 110; x += 6) {
        canvas.fill(x, 15, 2, 10, kDarkText);  // strokes leaving thin strips above and below
    }
    const GreyImage ink = inkImage(mapBackgrounds(canvas.image()));
    EXPECT_EQ(inkAt(ink, 24, 20), 255) << "the badge's padding";
    EXPECT_EQ(inkAt(ink, 19, 20), 255) << "its smoothed edge";
    EXPECT_EQ(inkAt(ink, 70, 12), 255) << "the strip above the text";
    EXPECT_LT(inkAt(ink, 30, 20), 40) << "the text";
}

TEST(InkImage, KeepsTheInsideOfThickStrokesAsInk) {
    // A heading's 6 pixel wide stroke is flat inside but too narrow to be a background.
    Canvas canvas(60, 60, kWhite);
    canvas.fill(20, 10, 6, 40, kDarkText);
    const GreyImage ink = inkImage(mapBackgrounds(canvas.image()));
    for (int x = 20; x < 26; ++x) {
        EXPECT_LT(inkAt(ink, x, 30), 40) << "column " << x;
    }
}

TEST(InkImage, FollowsAGradientBackgroundWithoutBanding) {
    // A title bar shading from grey to white, one level per row, with a dark stroke.
    Canvas canvas(60, 64, kWhite);
    for (int y = 0; y < 64; ++y) {
        const auto level = static_cast<std::uint8_t>(191 + y);
        canvas.fill(0, y, 60, 1, Rgb{level, level, level});
    }
    canvas.fill(30, 10, 2, 40, kDarkText);
    const GreyImage ink = inkImage(mapBackgrounds(canvas.image()));
    for (int y = 0; y < 64; y += 7) {
        EXPECT_EQ(inkAt(ink, 5, y), 255) << "row " << y;
    }
    EXPECT_LT(inkAt(ink, 30, 30), 40);
}

TEST(InkImage, TreatsTransparencyAsWhitePaper) {
    Canvas canvas(40, 40, Rgb{0, 0, 0});
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            canvas.set(x, y, Rgb{0, 0, 0}, 0);  // clear
        }
    }
    for (int y = 10; y < 30; ++y) {
        canvas.set(20, y, Rgb{0, 0, 0}, 255);  // an opaque black stroke
    }
    const GreyImage ink = inkImage(mapBackgrounds(canvas.image()));
    EXPECT_EQ(inkAt(ink, 5, 5), 255);
    EXPECT_EQ(inkAt(ink, 20, 20), 0);
}

TEST(InkImage, EnlargesWithoutMovingTheText) {
    const BackgroundMap map = mapBackgrounds(sidebarScreen().image());
    const GreyImage once = inkImage(map);
    const GreyImage twice = enlarged(once, 2);
    ASSERT_EQ(twice.width, 320);
    ASSERT_EQ(twice.height, 160);
    for (const auto& [x, y] : {std::pair{10, 25}, std::pair{70, 25}, std::pair{120, 20}}) {
        EXPECT_NEAR(inkAt(twice, 2 * x + 1, 2 * y + 1), inkAt(once, x, y), 64) << x << "," << y;
    }
}

TEST(InkImage, EnlargesAPartExactlyAsTheWholePicture) {
    // The engine reads one part at a time; each must match the whole enlarged picture
    // there, at the edges too, or words would shift with the way the page was cut.
    const GreyImage ink = inkImage(mapBackgrounds(sidebarScreen().image()));
    const GreyImage whole = enlarged(ink, 2);
    for (const PixelRect& area : {PixelRect{0, 0, 320, 160}, PixelRect{0, 0, 7, 5},
                                  PixelRect{33, 17, 101, 60}, PixelRect{250, 120, 320, 160}}) {
        const GreyImage part = enlargedPart(ink, 2, area);
        ASSERT_EQ(part.width, area.width());
        ASSERT_EQ(part.height, area.height());
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                ASSERT_EQ(inkAt(part, x, y), inkAt(whole, area.left + x, area.top + y))
                    << "at " << area.left + x << "," << area.top + y;
            }
        }
    }
}

TEST(InkImage, APictureWithoutFlatAreasIsReadAsDrawnOnWhite) {
    // Every pixel differs from its neighbours, as in a photograph.
    Canvas canvas(30, 30, kWhite);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const auto level = static_cast<std::uint8_t>((x * 37 + y * 91) % 200 + 40);
            canvas.set(x, y, Rgb{level, level, level});
        }
    }
    const BackgroundMap map = mapBackgrounds(canvas.image());
    ASSERT_EQ(map.regions.size(), 1u);
    const GreyImage ink = inkImage(map);
    EXPECT_EQ(ink.pixels.size(), 900u);
}

TEST(Panels, KeepSideBySidePanelsApartAndSmallRegionsWithTheirPanel) {
    // A top bar, a sidebar, a page holding a button and a zebra row, and a status bar.
    Canvas canvas(300, 200, kPage);
    canvas.fill(0, 0, 300, 24, Rgb{45, 47, 51});         // top bar, touches the edges
    canvas.fill(0, 24, 80, 152, kSidebar);               // sidebar
    canvas.fill(120, 60, 60, 22, kBlueButton);           // button inside the page
    canvas.fill(100, 100, 180, 20, Rgb{241, 243, 244});  // zebra row inside the page
    canvas.fill(0, 176, 300, 24, Rgb{232, 234, 237});    // status bar
    const BackgroundMap map = mapBackgrounds(canvas.image());
    const PanelMap panels(map, 12);

    const auto page = panels.panelAt(200, 40);
    EXPECT_EQ(panels.panelAt(150, 70), page) << "a button belongs to its page";
    EXPECT_EQ(panels.panelAt(200, 110), page) << "a table row belongs to its page";
    EXPECT_NE(panels.panelAt(40, 100), page) << "the sidebar is a panel of its own";
    EXPECT_NE(panels.panelAt(150, 10), page) << "so is the top bar";
    EXPECT_NE(panels.panelAt(150, 190), page) << "and the status bar";
    EXPECT_NE(panels.panelAt(150, 10), panels.panelAt(150, 190));

    // A search field in the top bar, which is inside no large region, belongs to the bar.
    Canvas withField = canvas;
    withField.fill(200, 4, 80, 16, kWhite);
    const BackgroundMap fieldMap = mapBackgrounds(withField.image());
    const PanelMap fieldPanels(fieldMap, 12);
    EXPECT_EQ(fieldPanels.panelAt(240, 12), fieldPanels.panelAt(150, 10));

    // The page's run along a row stops at the sidebar and reaches the right edge; the
    // status bar's run spans the whole width.
    const auto pageRun = panels.runAround(page, 110, 150, 160);
    EXPECT_EQ(pageRun.left, 80);
    EXPECT_EQ(pageRun.right, 300);
    const auto statusRun = panels.runAround(panels.panelAt(150, 190), 190, 10, 40);
    EXPECT_EQ(statusRun.left, 0);
    EXPECT_EQ(statusRun.right, 300);
}

}  // namespace
}  // namespace vk
