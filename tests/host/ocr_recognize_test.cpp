#include "ocr/recognize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/png_codec.h"
#include "ocr/ocr_cli.h"
#include "ocr/ocr_languages.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::ocrFixture;
using testing::pngHeaderOnly;
using testing::readBytes;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::writeBytes;

Image filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
    Image image{width, height, {}};
    image.rgba.reserve(image.stride() * height);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    }
    return image;
}

// Runs the `ocr` subcommand with its standard output and error captured.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

CliRun runCli(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream out;
    std::ostringstream err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int code = runOcrCli(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {code, out.str(), err.str()};
}

// page-text.png: 420 x 120 greyscale, "Quarterly report" in dark grey on white at
// (20, 38), then "Save changes to 3 files" in light grey on a dark bar that fills the
// lower half, DejaVu Sans 20 and 18 points. Tesseract's default global threshold loses
// part of the first line on this picture; local (Sauvola) thresholding reads both.
// Made with ImageMagick:
//   convert -size 420x120 xc:white -fill '#202124' -font DejaVu-Sans -pointsize 20
//     -annotate +20+38 'Quarterly report' -fill '#2d2f33' -draw 'rectangle 0,60 419,119'
//     -fill '#f1f3f4' -pointsize 18 -annotate +24+96 'Save changes to 3 files'
//     -colorspace Gray -depth 8 -define png:color-type=0 -strip page-text.png
TEST(Recognition, ReadsDarkOnLightAndLightOnDarkText) {
    const auto result = recognizeImageFileWithSize(ocrFixture("page-text.png"));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value().width, 420u);
    EXPECT_EQ(result.value().height, 120u);
    const auto& lines = result.value().lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Quarterly report");
    EXPECT_EQ(lines[1].text, "Save changes to 3 files");

    // The first line's box surrounds the drawn text: left edge near x = 20, baseline 38.
    const OcrBox& box = lines[0].box;
    EXPECT_NEAR(box.x * 420, 20, 4);
    EXPECT_NEAR((box.y + box.h) * 120, 38, 6);
    EXPECT_GT(box.w * 420, 150);
    EXPECT_LT(box.w * 420, 200);
    // The second line lies inside the dark bar (Tesseract's word boxes for light-on-dark
    // text may take the bar's full height, so only the bar bounds it).
    EXPECT_GE(lines[1].box.y * 120, 59);
    EXPECT_NEAR(lines[1].box.x * 420, 24, 8);
    for (const auto& line : lines) {
        EXPECT_FALSE(line.confidence.has_value());
        EXPECT_LE(line.box.x + line.box.w, 1.0);
        EXPECT_LE(line.box.y + line.box.h, 1.0);
    }
}

// shortcut-banner.png: 620 x 60, cut from a screenshot of the main window: the warning
// banner that names a shortcut another program holds, dark grey text with smoothed edges
// on a pale red tint, a warning sign before it. The tint around the faint stem of the "l"
// of "Ctrl" must stay apart from the letter, or it reads as "Ctri".
TEST(Recognition, ReadsTextOnATintedBannerWithItsFaintStrokes) {
    const auto result = recognizeImageFile(ocrFixture("shortcut-banner.png"));
    ASSERT_TRUE(result) << result.error();
    bool named = false;
    for (const auto& line : result.value()) {
        named = named || line.text.find("Ctrl+Shift+G couldn't be registered") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the banner's lines: " << [&] {
        std::string all;
        for (const auto& line : result.value()) {
            all += line.text + " | ";
        }
        return all;
    }();
}

TEST(Recognition, GivesTheSameLinesFromMemoryAndFromAFile) {
    const auto fromFile = recognizeImageFile(ocrFixture("page-text.png"));
    const auto fromPng = recognizePng(readBytes(ocrFixture("page-text.png")));
    ASSERT_TRUE(fromFile) << fromFile.error();
    ASSERT_TRUE(fromPng) << fromPng.error();
    EXPECT_EQ(toJson(fromFile.value()), toJson(fromPng.value()));
}

TEST(Recognition, AnImageWithoutTextGivesNoLines) {
    for (const auto colour :
         {std::array<std::uint8_t, 4>{255, 255, 255, 255},
          std::array<std::uint8_t, 4>{30, 30, 30, 255}, std::array<std::uint8_t, 4>{0, 0, 0, 0}}) {
        const auto lines = recognizeImage(filled(640, 360, colour));
        ASSERT_TRUE(lines) << lines.error();
        EXPECT_TRUE(lines.value().empty());
    }
}

TEST(Recognition, TransparentPixelsAreReadAsWhite) {
    // Black text on a transparent background: stored as RGB 0,0,0 with alpha 0 around
    // opaque black glyphs, it would be black on black without composing over white.
    auto png = decodePng(readBytes(ocrFixture("page-text.png")));
    ASSERT_TRUE(png) << png.error();
    Image image = std::move(png).value();
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t grey = image.rgba[i];
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
        image.rgba[i + 3] = static_cast<std::uint8_t>(255 - grey);  // ink opaque, paper clear
    }
    const auto lines = recognizeImage(image);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_FALSE(lines.value().empty());
    EXPECT_EQ(lines.value()[0].text, "Quarterly report");
}

TEST(Recognition, ReportsFailuresWithTheirCause) {
    TempFolder scratch;
    std::ofstream(scratch.path() / "notes.png") << "plain text, not an image";
    const std::string prefix = kRecognitionFailedPrefix;
    for (const auto& path : {scratch.path() / "missing.png", scratch.path() / "notes.png"}) {
        SCOPED_TRACE(path.string());
        const auto lines = recognizeImageFile(path);
        ASSERT_FALSE(lines);
        EXPECT_TRUE(lines.error().starts_with(prefix)) << lines.error();
        EXPECT_GT(lines.error().size(), prefix.size());
    }
    const auto empty = recognizeImage(Image{});
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with(prefix)) << empty.error();
}

// The size a picture may have, as its header declares it: at most 40 million pixels.
std::string tooLarge(std::uint32_t width, std::uint32_t height) {
    return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; at most 40 million are read)";
}

TEST(Recognition, RefusesPicturesOverTheLimitBeforeDecodingThem) {
    // A few hundred bytes may declare a picture that takes gigabytes to prepare: the size
    // is read from the header and the picture refused before any pixel is decoded.
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        bool fits;
    };
    for (const Case& c : {Case{11000, 11000, false}, Case{8001, 5000, false},
                          Case{1, 40'000'001, false}, Case{8000, 5000, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto decoded = decodePng(pngHeaderOnly(c.width, c.height));
        ASSERT_FALSE(decoded);  // there are no pixels in the file either way
        if (c.fits) {
            EXPECT_NE(decoded.error(), tooLarge(c.width, c.height));
        } else {
            EXPECT_EQ(decoded.error(), tooLarge(c.width, c.height));
        }
    }

    // Through the file and the command line, with the recognition message's prefix.
    TempFolder scratch;
    const auto huge = scratch.path() / "huge.png";
    writeBytes(huge, pngHeaderOnly(11000, 11000));
    const std::string expected = kRecognitionFailedPrefix + tooLarge(11000, 11000);
    const auto fromFile = recognizeImageFile(huge);
    ASSERT_FALSE(fromFile);
    EXPECT_EQ(fromFile.error(), expected);
    const auto cli = runCli({"ocr", huge.string()});
    EXPECT_EQ(cli.code, 1);
    EXPECT_EQ(cli.out, "");
    EXPECT_EQ(cli.err, expected + "\n");

    // A picture in memory (a captured region) is held to the same limit; it is refused
    // before its pixels are looked at, here before noticing there are none.
    const auto inMemory = recognizeImage(Image{8001, 5000, {}});
    ASSERT_FALSE(inMemory);
    EXPECT_EQ(inMemory.error(), kRecognitionFailedPrefix + tooLarge(8001, 5000));
}

// An opaque picture of black 7 x 5 pixel blocks on white, every `spacing` pixels both ways.
Image blocks(std::uint32_t side, std::uint32_t spacing) {
    Image image = filled(side, side, {255, 255, 255, 255});
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            if (x % spacing >= spacing - 7 && y % spacing >= spacing - 5) {
                std::fill_n(&image.rgba[(std::size_t{y} * side + x) * 4], 3, 0);
            }
        }
    }
    return image;
}

// An opaque white picture `width` wide holding `count` black 7 x 5 pixel blocks one
// below the other, `spacing` pixels apart.
Image column(std::uint32_t width, std::uint32_t count, std::uint32_t spacing) {
    Image image = filled(width, count * spacing, {255, 255, 255, 255});
    for (std::uint32_t y = 0; y < count * spacing; ++y) {
        for (std::uint32_t x = 1; x < 8 && x < width; ++x) {
            if (y % spacing >= spacing - 5) {
                std::fill_n(&image.rgba[(std::size_t{y} * width + x) * 4], 3, 0);
            }
        }
    }
    return image;
}

TEST(Recognition, RefusesPicturesWithMoreMarksThanTextCouldHave) {
    // Ten thousand glyph-sized marks, each far from the next, would each be read on its
    // own: minutes of work for a picture that holds no text. A column of marks close
    // enough to read quickly makes more lines than reading order can handle.
    struct Case {
        const char* label;
        Image picture;
        const char* count;
    };
    const Case cases[] = {
        {"scattered marks", blocks(2000, 20), " letters' worth, at most 4"},
        {"a column of lines", column(10, 2100, 10), " lines, at most 2000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto lines = recognizeImage(c.picture);
        ASSERT_FALSE(lines);
        EXPECT_TRUE(lines.error().starts_with(std::string(kRecognitionFailedPrefix) +
                                              "there is too much in the picture to read at once ("))
            << lines.error();
        EXPECT_NE(lines.error().find(c.count), std::string::npos) << lines.error();
        EXPECT_TRUE(lines.error().ends_with("; select a smaller part")) << lines.error();
    }
}

TEST(Recognition, ReportsMissingLanguageDataOnAnyThread) {
    // This thread's engine is already set up for the real data; a worker thread starts
    // fresh. Either way the empty folder must be noticed.
    ASSERT_TRUE(recognizeImageFile(ocrFixture("page-text.png")));
    TempFolder emptyData;
    ScopedEnv data("TESSDATA_PREFIX", emptyData.path().string());
    const auto here = recognizeImageFile(ocrFixture("page-text.png"));
    std::optional<Result<std::vector<OcrLine>>> there;
    std::thread([&] { there.emplace(recognizeImageFile(ocrFixture("page-text.png"))); }).join();
    using Lines = Result<std::vector<OcrLine>>;
    for (const Lines* result : std::array<const Lines*, 2>{&here, &*there}) {
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error(), kNoOcrLanguageMessage);
    }
}

TEST(Recognition, WorkersRecogniseAtTheSameTime) {
    std::vector<std::optional<Result<std::vector<OcrLine>>>> results(3);
    {
        std::vector<std::jthread> workers;
        for (auto& slot : results) {
            workers.emplace_back(
                [&slot] { slot.emplace(recognizeImageFile(ocrFixture("page-text.png"))); });
        }
    }
    for (const auto& result : results) {
        ASSERT_TRUE(*result) << result->error();
        ASSERT_EQ(result->value().size(), 2u);
        EXPECT_EQ(result->value()[1].text, "Save changes to 3 files");
    }
}

TEST(PngCodec, DecodesPaletteTransparencyAndRoundTrips) {
    // 2 x 1 palette image with a tRNS chunk: opaque red, half-transparent green.
    const auto palette = decodePng(readBytes(ocrFixture("palette-alpha.png")));
    ASSERT_TRUE(palette) << palette.error();
    EXPECT_EQ(palette.value().width, 2u);
    EXPECT_EQ(palette.value().height, 1u);
    EXPECT_EQ(palette.value().rgba, (Bytes{255, 0, 0, 255, 0, 255, 0, 128}));

    const auto grey = decodePng(readBytes(ocrFixture("page-text.png")));
    ASSERT_TRUE(grey) << grey.error();
    ASSERT_EQ(grey.value().rgba.size(), 420u * 120u * 4u);
    EXPECT_EQ(grey.value().rgba[3], 255);  // no alpha in the file: opaque

    const auto encoded = encodePng(grey.value());
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_TRUE(hasPngSignature(encoded.value()));
    const auto again = decodePng(encoded.value());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value().rgba, grey.value().rgba);

    EXPECT_FALSE(decodePng(Bytes{}));
    EXPECT_FALSE(encodePng(Image{2, 2, Bytes(3)}));
}

TEST(OcrCommandLine, PrintsTheResultOrTheError) {
    const auto ok = runCli({"ocr", ocrFixture("page-text.png").string()});
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.err, "");
    const Json json = Json::parse(ok.out);
    EXPECT_EQ(json.begin().key(), "lines");
    EXPECT_EQ(json["width"], 420);
    EXPECT_EQ(json["height"], 120);
    ASSERT_EQ(json["lines"].size(), 2u);
    EXPECT_EQ(json["lines"][0]["text"], "Quarterly report");

    TempFolder scratch;
    const auto missing = runCli({"ocr", (scratch.path() / "absent.png").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with(kRecognitionFailedPrefix)) << missing.err;

    const auto usage = runCli({"ocr"});
    EXPECT_EQ(usage.code, 1);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err, "");
}

}  // namespace
}  // namespace vk
