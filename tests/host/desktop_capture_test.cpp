// Capturing where the desktop's screenshot service pictures every display at once: how its
// one picture maps to the displays at their scales, and the capture that freezes every
// display under an overlay of its own and cuts the region from the one it was dragged on.
#include <gtest/gtest.h>

#include "app/window_catalogue.h"
#include "capture/capture_commands.h"
#include "capture/desktop_layout.h"
#include "fake_platform.h"

namespace vk {
namespace {

// The layout tests call displaysInDesktopPicture and splitDesktopPicture directly with made-up
// displays. The capture tests dispatch start_capture on a Host, whose fake portal keeps each
// question pending until the test answers it. After answering, a test drains the executor until
// the command's result arrives, and only then looks at the overlays created and the pictures held
// in CaptureState. Pictures come from positions, so a cut pixel's colour tells which column and
// row of the desktop picture it was taken from.
Display display(const char* name, int x, int y, int w, int h, double scale) {
    return Display{name, {x, y}, {w, h}, scale, false};
}

// A picture whose every pixel says where it is: red the column, green the row.
Image positions(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(image.stride() * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[y * image.stride() + x * 4];
            // The column is kept modulo 256: column 110 gives 110, but column 2560 gives 0.
            // Expected values for wide pictures need the same cast.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    }
    return image;
}

// EXPECT_EQ compares inside gtest, where argument lookup does not search this unnamed namespace.
// The table below therefore applies == itself under EXPECT_TRUE and prints the rectangle by hand.
bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Sizes are each display's own pixels, but positions come in two units. Beside the 2x laptop, the
// screen sits at 960, which is 1920 / 2, so the layout is 960 + 1920 = 2880 wide and the 5760
// picture shows it at 2x. In the 1.25 case the second display sits at 1366, the first one's full
// pixel width, so positions there are already picture pixels. Both must come out right.
TEST(DesktopLayout, EachDisplaysPartOfThePictureAtTheDesktopsResolution) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::vector<Display> displays;
        std::vector<PixelRect> expected;
    };
    // Expected rectangles count from the picture's top left corner, not from the desktop's origin.
    // With a display at -1280, everything moves right by 1280: the left one starts at 0 and the
    // main one at 1280.
    const Case cases[] = {
        {"one display, picture at its size",
         1280,
         800,
         {display("one", 0, 0, 1280, 800, 1)},
         {{0, 0, 1280, 800}}},
        {"two side by side, the second above the first's top",
         3200,
         1080,
         {display("a", 0, 120, 1280, 960, 1), display("b", 1280, 0, 1920, 1080, 1)},
         {{0, 120, 1280, 960}, {1280, 0, 1920, 1080}}},
        // A 2x display beside a 1x one, the layout in logical pixels: the desktop pictures
        // everything at 2x, so the 2x display keeps all its pixels.
        {"a 2x display beside a 1x one",
         5760,
         2160,
         {display("laptop", 0, 0, 1920, 1080, 2), display("screen", 960, 0, 1920, 1080, 1)},
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 2160}}},
        {"a display left of the origin",
         2560,
         1024,
         {display("left", -1280, 0, 1280, 1024, 1), display("main", 0, 0, 1280, 1024, 1)},
         {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}},
        // 1.25 makes fractions of a pixel; the neighbours still meet without a gap.
        {"a fractional scale",
         2732,
         768,
         {display("a", 0, 0, 1366, 768, 1.25), display("b", 1366, 0, 1366, 768, 1.25)},
         {{0, 0, 1366, 768}, {1366, 0, 1366, 768}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rects = displaysInDesktopPicture(c.width, c.height, c.displays);
        ASSERT_TRUE(rects) << rects.error();
        // Stops the test here on a mismatch, because the loop below indexes both lists up to the
        // expected size.
        ASSERT_EQ(rects.value().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(rects.value()[i] == c.expected[i])
                << "display " << i << ": " << rects.value()[i].x << "," << rects.value()[i].y << " "
                << rects.value()[i].w << "x" << rects.value()[i].h;
        }
    }
}

TEST(DesktopLayout, APictureThatIsNotTheLayoutIsRefused) {
    const std::vector<Display> two{display("a", 0, 0, 1280, 800, 1),
                                   display("b", 1280, 0, 1280, 800, 1)};
    // The displays span 2560 x 800. A picture of 1280 x 800 would be half as wide but just as
    // high, so no single scale fits both directions.
    const auto wrongShape = displaysInDesktopPicture(1280, 800, two);
    ASSERT_FALSE(wrongShape);
    EXPECT_EQ(wrongShape.error(),
              "the desktop's picture (1280 x 800 pixels) does not match the layout of the "
              "displays (2560 x 800)");
    // Degenerate input has to come back as an error too: no displays, a picture of 0 x 0, and a
    // display with no height.
    EXPECT_FALSE(displaysInDesktopPicture(1280, 800, {}));
    EXPECT_FALSE(displaysInDesktopPicture(0, 0, two));
    EXPECT_FALSE(displaysInDesktopPicture(1280, 800, {display("flat", 0, 0, 1280, 0, 1)}));
}

TEST(DesktopLayout, TheCutPartsHoldThePixelsOfTheirDisplays) {
    const Image picture = positions(200, 100);
    const auto parts = splitDesktopPicture(
        picture, {display("a", 0, 0, 100, 100, 1), display("b", 100, 0, 100, 100, 1)});
    ASSERT_TRUE(parts) << parts.error();
    ASSERT_EQ(parts.value().size(), 2u);
    const Image& b = parts.value()[1];
    EXPECT_EQ(b.width, 100u);
    EXPECT_EQ(b.height, 100u);
    EXPECT_EQ(b.rgba[0], 100) << "the second part starts at the picture's column 100";
    // Four bytes a pixel, and + 1 picks green, the row. Both displays start at row 0, so row 7 of
    // the part is row 7 of the picture.
    EXPECT_EQ(b.rgba[(7 * b.width + 3) * 4 + 1], 7);
}

// Display "one" fills 2560 x 1600 of the picture, twice its 1280 x 800, and "two" takes 1280 x 800
// from column 2560, which makes up the 3840 columns. The position 2560 is in picture pixels here.
TEST(DesktopLayout, ADisplayPicturedMagnifiedIsCutAtItsOwnPixels) {
    // The desktop pictures both at 2x; the 1x display's part holds each of its pixels
    // four times over, and comes back at 1280 x 800 with each pixel its block's mean.
    Image picture = positions(3840, 1600);
    const auto parts = splitDesktopPicture(
        picture, {display("one", 0, 0, 1280, 800, 1), display("two", 2560, 0, 1280, 800, 2)});
    ASSERT_TRUE(parts) << parts.error();
    ASSERT_EQ(parts.value().size(), 2u);
    const Image& one = parts.value()[0];
    EXPECT_EQ(one.width, 1280u);
    EXPECT_EQ(one.height, 800u);
    // Pixel (3, 7) is the mean of the picture's columns 6 and 7 and rows 14 and 15.
    EXPECT_EQ(one.rgba[(7 * one.width + 3) * 4], 7);  // (6 + 7) / 2, rounded
    // Rows 14 and 15 average 14.5, which rounds up to 15.
    EXPECT_EQ(one.rgba[(7 * one.width + 3) * 4 + 1], 15);
    const Image& two = parts.value()[1];
    EXPECT_EQ(two.width, 1280u);
    EXPECT_EQ(two.height, 800u);
    // 2560 is 10 * 256, so the byte expected here is 0.
    EXPECT_EQ(two.rgba[0], static_cast<std::uint8_t>(2560)) << "the 2x display keeps its pixels";
}

// A fake host with a screenshot portal and two displays. The platform keeps a pointer to the
// portal member, so a Host has to stay at the address where it was built.
struct Host : testing::FakeHost {
    testing::FakeDesktopScreenshot portal;
    Host() {
        platform.portal = &portal;
        // Two displays of 100 x 50 side by side make a 200 x 50 desktop, so the tests answer with
        // a picture of that size. The right display begins at column 100.
        platform.screens.display = display("left", 0, 0, 100, 50, 1);
        platform.screens.others = {display("right", 100, 0, 100, 50, 1)};
    }
    // Empty until a command has answered. start does not clear it, so a test that waits for a
    // second answer resets it first.
    std::optional<CommandResult> answer;
    void start(const std::string& caller = "") {
        // The callback writes into this Host, possibly as late as a drainUntil in the test, so the
        // Host must outlive the request.
        registry.dispatch("start_capture", CommandRequest{caller, Json{{"mode", "single"}}, {}, {}},
                          [this](CommandResult r) { answer = std::move(r); });
        platform.recording.finishWaits();
    }
    std::vector<std::string> overlaysCreated() const {
        std::vector<std::string> labels;
        for (const auto& window : platform.recording.created) {
            labels.push_back(window.label);
        }
        return labels;
    }
};

TEST(DesktopCapture, EveryDisplayGetsAnOverlayAndTheRegionComesFromTheOneDraggedOn) {
    Host host;
    host.start();
    ASSERT_EQ(host.portal.pending.size(), 1u) << "the desktop was not asked for a picture";
    EXPECT_FALSE(host.answer) << "answered before the desktop gave its picture";
    host.portal.answer(positions(200, 50));
    // The portal's answer is worked on through the executor, so the result can be read only after
    // draining it.
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    ASSERT_TRUE(host.answer->ok()) << host.answer->error();

    EXPECT_EQ(host.overlaysCreated(), (std::vector<std::string>{"overlay", "overlay2"}));
    const auto& second = host.platform.recording.created[1];
    // Both are optional, and the checks below dereference them.
    ASSERT_TRUE(second.position && second.size);
    EXPECT_EQ(second.position->x, 100);
    EXPECT_EQ(second.size->width, 100);

    // Each overlay fetches its own display's picture.
    const auto png = host.call("overlay2", "get_screenshot");
    ASSERT_TRUE(png.ok()) << png.error();

    // Dragged on the right display: the region is cut from its picture (columns 100 on).
    std::optional<Image> cut;
    const auto recognized = captureSelection(
        host.state.get<CaptureState>(), PageRect{10, 5, 20, 10}, 100,
        [&](const Image& region) -> Result<std::vector<OcrLine>> {
            // The region is only lent to the callback, so it is copied to be examined after
            // captureSelection returns.
            cut = region;
            // Finding no text still counts as success, which keeps this test about the cut alone.
            return std::vector<OcrLine>{};
        },
        overlayIndex("overlay2").value());
    ASSERT_TRUE(recognized) << recognized.error();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 20u);
    // Column 10 of the right display is column 100 + 10 = 110 of the desktop picture. A cut from
    // the left display would give 10.
    EXPECT_EQ(cut->rgba[0], 110) << "the region was not cut from the display it was dragged on";
    EXPECT_EQ(cut->rgba[1], 5);
    // The selection was made on display 1, yet the picture of display 0 must be released as well.
    EXPECT_EQ(host.state.get<CaptureState>().peek(0), nullptr) << "a display's picture stayed held";

    // Leaving closes every overlay.
    host.platform.recording.openWindow("overlay");
    host.platform.recording.openWindow("overlay2");
    // One overlay asks to close, and both have to go.
    ASSERT_TRUE(host.call("overlay", "close_overlay").ok());
    EXPECT_FALSE(host.platform.recording.exists("overlay"));
    EXPECT_FALSE(host.platform.recording.exists("overlay2"));
}

TEST(DesktopCapture, TheSameAreaAgainIsReadOnTheDisplayItWasCutFrom) {
    Host host;
    host.start();
    host.portal.answer(positions(200, 50));
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    // This selection on display 1 supplies the area and the display that the repeat below goes
    // back to.
    const auto cut = captureSelection(
        host.state.get<CaptureState>(), PageRect{10, 5, 20, 10}, 100,
        [](const Image&) -> Result<std::vector<OcrLine>> { return std::vector<OcrLine>{}; }, 1);
    ASSERT_TRUE(cut) << cut.error();
    // Forgets the two overlays of the first capture, so the labels checked later come from the
    // repeat alone.
    host.platform.recording.created.clear();
    // With the old answer still set, the next drainUntil would be satisfied at once.
    host.answer.reset();

    // Dispatched by hand because start always asks for the mode "single".
    host.registry.dispatch("start_capture", CommandRequest{"", Json{{"mode", "repeat"}}, {}, {}},
                           [&](CommandResult r) { host.answer = std::move(r); });
    host.platform.recording.finishWaits();
    host.portal.answer(positions(200, 50));
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    ASSERT_TRUE(host.answer->ok()) << host.answer->error();
    // Another display's overlay would read the remembered rectangle from its own picture.
    EXPECT_EQ(host.overlaysCreated(), std::vector<std::string>{"overlay2"});
    // The picture is held under index 1, the display's own index, even though only one overlay was
    // opened.
    EXPECT_NE(host.state.get<CaptureState>().peek(1), nullptr);
}

TEST(DesktopCapture, ARefusalOrNoAnswerSaysWhatHappenedAndWhatToDo) {
    struct Case {
        DesktopScreenshotError::Kind kind;
        const char* says;
    };
    for (const Case c :
         {Case{DesktopScreenshotError::Kind::Refused, "refused"},
          Case{DesktopScreenshotError::Kind::NoAnswer, "never answered"},
          Case{DesktopScreenshotError::Kind::Failed, "Screen capture failed: gone"}}) {
        Host host;
        host.start();
        // The detail "gone" is expected in the message only for Failed; the other two kinds are
        // recognised by their own wording.
        host.portal.answer(DesktopScreenshotError{c.kind, "gone"});
        host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
        ASSERT_FALSE(host.answer->ok());
        EXPECT_NE(host.answer->error().find(c.says), std::string::npos) << host.answer->error();
        // A failed capture leaves nothing behind: no overlay window and no held picture.
        EXPECT_TRUE(host.overlaysCreated().empty());
        EXPECT_EQ(host.state.get<CaptureState>().peek(), nullptr);
    }
    // The second argument is the application's id. With an id, the advice names the GNOME and KDE
    // settings and leaves out the sentence about terminals; the empty id below brings that
    // sentence in.
    const std::string refused =
        screenshotRefusedText({DesktopScreenshotError::Kind::Refused, {}}, "com.vellumkite.app");
    EXPECT_NE(refused.find("GNOME"), std::string::npos);
    EXPECT_NE(refused.find("KDE"), std::string::npos);
    EXPECT_EQ(refused.find("terminal, so"), std::string::npos);
    // Started from a terminal, the answer was kept for another id: the text says so.
    const std::string outside =
        screenshotRefusedText({DesktopScreenshotError::Kind::Refused, {}}, "");
    EXPECT_NE(outside.find("started from a terminal"), std::string::npos) << outside;
    EXPECT_NE(outside.find("applications menu"), std::string::npos) << outside;
}

TEST(DesktopCapture, ARecordedRefusalIsAskedAgainOnlyFromOneOfOurWindows) {
    Host host;
    // Set before start, because the recorded decision determines whether the desktop is asked at
    // all.
    host.portal.recorded = ScreenAccess::Denied;
    host.start();  // the shortcut or the tray: no window of ours is asking
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    EXPECT_TRUE(host.portal.pending.empty()) << "the desktop was asked again from no window";
    ASSERT_FALSE(host.answer->ok());
    EXPECT_NE(host.answer->error().find("refused"), std::string::npos);

    Host fromWindow;
    fromWindow.portal.recorded = ScreenAccess::Denied;
    fromWindow.start("main");  // a window that is not open cannot own the question
    EXPECT_TRUE(fromWindow.portal.pending.empty());
    fromWindow.platform.recording.openWindow("main");
    fromWindow.start("main");
    ASSERT_EQ(fromWindow.portal.pending.size(), 1u) << "a visible window may ask again";
    // The question carries the handle of the calling window, and the single entry shows that the
    // two refused attempts never reached the portal.
    EXPECT_EQ(fromWindow.portal.parents, std::vector<std::string>{"test:main"})
        << "the desktop's question does not belong to the window that asked";
}

TEST(DesktopCapture, AnAnswerForACaptureOvertakenMeanwhileIsDropped) {
    Host host;
    host.start();
    // The second start overtakes the first while both questions are still pending at the portal.
    host.start();
    host.portal.answer(positions(200, 50));  // the first request's answer, now stale
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    // Being overtaken is not an error for the caller: the answer is a success, only without
    // overlays.
    EXPECT_TRUE(host.answer->ok());
    EXPECT_TRUE(host.overlaysCreated().empty()) << "a stale picture opened overlays";
    // Both requests write to the same answer, so it is cleared before waiting for the second one.
    host.answer.reset();
    host.portal.answer(positions(200, 50));
    host.platform.executor.drainUntil([&] { return host.answer.has_value(); });
    EXPECT_EQ(host.overlaysCreated().size(), 2u);
}

TEST(ScreenPermission, ReportsWhatTheDesktopRecordedWithoutAsking) {
    // A plain FakeHost is given no portal, unlike Host, and then no permission is needed.
    testing::FakeHost x11;
    EXPECT_EQ(x11.call("main", "screen_permission").value().value, "not_required");
    const std::pair<ScreenAccess, const char*> cases[] = {{ScreenAccess::Granted, "granted"},
                                                          {ScreenAccess::Denied, "denied"},
                                                          {ScreenAccess::Unknown, "unknown"}};
    for (const auto& [recorded, word] : cases) {
        Host host;
        host.portal.recorded = recorded;
        const auto answer = host.call("main", "screen_permission");
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(answer.value().value, word);
        EXPECT_TRUE(host.portal.pending.empty()) << "asking the permission asked the desktop";
    }
}

}  // namespace
}  // namespace vk
