/*
 * Checks how word rectangles in pixels merge into one line box in fractions of the image size, how
 * source lines become result lines, and how results are written as JSON. A line without a usable
 * box gives nullopt from lineBox and is left out by buildOcrLines. Word order within a line does
 * not affect its box, while the order of the lines is kept.
 */
#include "ocr/line_boxes.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct BoxCase {
    const char* label;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<WordRect> words;
    std::optional<OcrBox> expected;
};

TEST(LineBox, FollowsTheWordRectangles) {
    // Edges are merged, not sizes: in the union case the right edges are 40 and 70 and the
    // leftmost is 10, so w is 60 / 100 = 0.6. Each edge is judged alone: the word with x NaN loses
    // both horizontal edges, yet its y of 20 still sets the top, and the other word's bottom of 40
    // gives h = 0.2.
    const std::vector<BoxCase> cases = {
        {"one word in a 1000 x 500 image",
         1000,
         500,
         {{100, 50, 200, 25}},
         OcrBox{0.1, 0.1, 0.2, 0.05}},
        {"union of several words",
         100,
         100,
         {{10, 20, 30, 10}, {50, 18, 20, 14}},
         OcrBox{0.1, 0.18, 0.6, 0.14}},
        {"words out of order",
         200,
         100,
         {{120, 10, 40, 20}, {20, 12, 60, 20}},
         OcrBox{0.1, 0.1, 0.7, 0.22}},
        {"no words", 100, 100, {}, std::nullopt},
        {"all words of zero width", 100, 100, {{10, 10, 0, 5}, {10, 30, 0, 5}}, std::nullopt},
        {"zero-width words apart still span the gap",
         100,
         100,
         {{10, 10, 0, 5}, {30, 10, 0, 5}},
         OcrBox{0.1, 0.1, 0.2, 0.05}},
        {"zero height is kept: only the horizontal extent counts",
         100,
         100,
         {{10, 20, 30, 0}},
         OcrBox{0.1, 0.2, 0.3, 0.0}},
        {"a NaN coordinate leaves the running edge alone",
         100,
         100,
         {{kNaN, 20, 10, 10}, {40, 30, 20, 10}},
         OcrBox{0.4, 0.2, 0.2, 0.2}},
        {"a NaN width only loses that word's right edge",
         100,
         100,
         {{10, 10, kNaN, 10}, {30, 10, 20, 10}},
         OcrBox{0.1, 0.1, 0.4, 0.1}},
        {"NaN everywhere", 100, 100, {{kNaN, kNaN, kNaN, kNaN}}, std::nullopt},
        {"infinite edges are skipped like NaN",
         100,
         100,
         {{10, 10, kInf, 10}, {20, 10, 30, 10}},
         OcrBox{0.1, 0.1, 0.4, 0.1}},
        {"no vertical position at all", 100, 100, {{10, kNaN, 20, kNaN}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto box = lineBox(c.words, c.width, c.height);
        // Must stop the case on a mismatch, since the block below dereferences both optionals
        // after testing only one.
        ASSERT_EQ(box.has_value(), c.expected.has_value());
        if (box) {
            EXPECT_DOUBLE_EQ(box->x, c.expected->x);
            EXPECT_DOUBLE_EQ(box->y, c.expected->y);
            EXPECT_DOUBLE_EQ(box->w, c.expected->w);
            EXPECT_DOUBLE_EQ(box->h, c.expected->h);
        }
    }
}

TEST(LineBox, SumsEdgesInSinglePrecision) {
    // 16777216 + 1 is not representable as a float: the right edge stays at 2^24, so the
    // word has no width, exactly as the engine's own single-precision rectangle says.
    const std::vector<WordRect> words = {{16777216.0f, 0, 1.0f, 1}};
    // The image is 2^25 pixels wide, so the word lies well inside it and the image edge cannot be
    // the reason for the missing box.
    EXPECT_FALSE(lineBox(words, 1u << 25, 10).has_value());
}

TEST(OcrLines, KeepTheEngineOrderAndDropLinesWithoutWidth) {
    const std::vector<SourceLine> source = {
        {"Second column first", {{600, 10, 100, 20}}},
        {"", {{5, 40, 0, 20}}},
        {"First column", {{10, 10, 200, 20}, {220, 12, 80, 18}}},
        {"Divider", {}},
        {"Last", {{10, 80, 50, 20}}},
    };
    const auto lines = buildOcrLines(source, 1000, 100);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Second column first");
    EXPECT_EQ(lines[1].text, "First column");
    EXPECT_EQ(lines[2].text, "Last");
    // The words span from 10 to 220 + 80 = 300, so the width is 290 / 1000, with the gap between
    // them included.
    EXPECT_DOUBLE_EQ(lines[1].box.w, 0.29);
    for (const auto& line : lines) {
        EXPECT_FALSE(line.confidence.has_value());
    }
}

TEST(OcrLineJson, HasTheKeysInOrderAndNullForMissingConfidence) {
    // These fractions are exact in binary, so the dumped text has no rounding digits and can be
    // compared as a whole string, which also fixes the key order.
    const OcrLine plain{"Total: 42", {0.5, 0.25, 0.125, 0.0625}, std::nullopt};
    EXPECT_EQ(toJson(plain).dump(),
              R"({"text":"Total: 42","box":{"x":0.5,"y":0.25,"w":0.125,"h":0.0625},)"
              R"("confidence":null})");
    const OcrLine scored{"a", {}, 0.75};
    EXPECT_EQ(toJson(scored)["confidence"], 0.75);
    const OcrLine notFinite{"a", {}, std::numeric_limits<double>::quiet_NaN()};
    // JSON has no notation for NaN, so the value itself must be null, not just its printed form.
    EXPECT_TRUE(toJson(notFinite)["confidence"].is_null());

    const RecognitionResult result{{plain}, 640, 480};
    const Json json = toJson(result);
    std::vector<std::string> keys;
    // Keys are gathered in iteration order, so the comparison below covers their order as well as
    // their names.
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"lines", "width", "height"}));
    EXPECT_EQ(json["lines"][0], toJson(plain));
    EXPECT_EQ(json["width"], 640);
    EXPECT_EQ(json["height"], 480);
}

}  // namespace
}  // namespace vk
