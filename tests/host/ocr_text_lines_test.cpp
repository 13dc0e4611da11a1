// Lines found from the ink, and the words kept from what the engine reads on them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ocr/text_lines.h"
#include "ocr/word_cleanup.h"

namespace vk {
namespace {

// A white test page on which black rectangles are drawn, so each test knows its ink to the pixel.
// The drawing calls return the sheet and can be chained. They do no bounds check: a rectangle must
// lie inside the page, since a column past the right edge would land in the next row.
class InkSheet {
  public:
    InkSheet(int width, int height)
        : ink_{width, height,
               std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 255)} {}
    // Fills columns x to x + w - 1 and rows y to y + h - 1, so x + w and y + h are the exclusive
    // edges that the tests expect as right and bottom.
    InkSheet& ink(int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                ink_.pixels[static_cast<std::size_t>(row * ink_.width + col)] = 0;
            }
        }
        return *this;
    }
    // A word of `letters` glyphs 6 wide and 10 tall with 2 pixel gaps, from (x, y).
    InkSheet& word(int x, int y, int letters) {
        // Glyph i starts at x + 8 * i, so a word ends at x + 8 * letters - 2: five letters from 10
        // end at 48.
        for (int i = 0; i < letters; ++i) {
            ink(x + i * 8, y, 6, 10);
        }
        return *this;
    }
    const GreyImage& image() const { return ink_; }

  private:
    GreyImage ink_;
};

// Puts every point in the same panel, so that panels play no part in how the glyphs are grouped.
const PanelLookup kOnePanel = [](int, int) { return 0; };

TEST(TextLines, FindsEachLineWithItsPunctuationAndNothingElse) {
    InkSheet sheet(400, 120);
    sheet.word(10, 10, 5).word(200, 11, 4);  // one row, far apart: one line
    sheet.ink(52, 18, 2, 2);                 // a full stop on it
    sheet.word(10, 40, 6);
    sheet.ink(10, 60, 380, 1);  // a rule under the text
    sheet.ink(395, 5, 1, 100);  // a frame's edge
    sheet.ink(300, 90, 2, 2);   // a speck on its own
    const Glyphs glyphs = findGlyphs(sheet.image());
    // The fifteen letters, all 10 tall, set the text height; the 1 pixel rule, the 100 pixel edge
    // and the small dots must not shift it.
    EXPECT_EQ(glyphs.textHeight, 10);

    const auto lines = findTextLines(glyphs, kOnePanel);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bounds.left, 10);
    // The second word starts at 200 and has four letters: 200 + 32 - 2 = 230. It sits one pixel
    // lower than the first, so the joined bounds run from row 10 to 11 + 10 = 21.
    EXPECT_EQ(lines[0].bounds.right, 230);
    EXPECT_EQ(lines[0].bounds.top, 10);
    EXPECT_EQ(lines[0].bounds.bottom, 21);
    EXPECT_EQ(lines[1].bounds.top, 40);
    EXPECT_EQ(lines[1].bounds.right, 56);
}

TEST(TextLines, MarksSmallerThanAnyLetterAreNotText) {
    // Specks and dots at most 4 pixels tall everywhere, as in a fine pattern or a
    // halftone: read one by one they would cost the engine minutes and give nothing.
    InkSheet sheet(200, 100);
    for (int y = 0; y + 4 <= 100; y += 8) {
        for (int x = 0; x + 4 <= 200; x += 8) {
            // Both coordinates are multiples of 8, so 4 pixel squares and single pixels alternate
            // like a chessboard. At least 4 white pixels stay between neighbours, so no marks
            // merge into something as tall as a letter.
            const int side = (x + y) % 16 == 0 ? 4 : 1;
            sheet.ink(x, y, side, side);
        }
    }
    const Glyphs glyphs = findGlyphs(sheet.image());
    EXPECT_TRUE(glyphs.blobs.empty());
    EXPECT_TRUE(findTextLines(glyphs, kOnePanel).empty());
}

TEST(TextLines, KeepRowsOfDifferentPanelsApart) {
    InkSheet sheet(400, 40);
    // Both words stand on the same rows, so only the lookup, which changes panel at x = 200, can
    // keep them apart.
    sheet.word(10, 10, 4).word(250, 10, 4);
    const auto lines =
        findTextLines(findGlyphs(sheet.image()), [](int x, int) { return x < 200 ? 1 : 2; });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].panel, lines[1].panel);
}

TEST(TextLines, MergeOverlappingLinesOfDifferentPanels) {
    // A button drawn over a row: the engine can only read the rectangle as one line.
    InkSheet sheet(400, 40);
    // The second word's letters start at 70, 78, 86, 94 and 102. The last lies past 100 and so
    // belongs to panel 1 again, whose row then spans 10 to 108, right across panel 2's letters.
    sheet.word(10, 10, 6).word(70, 11, 5);
    const auto lines = findTextLines(findGlyphs(sheet.image()),
                                     [](int x, int) { return x < 60 || x > 100 ? 1 : 2; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bounds.right, 108);
}

TEST(TextLines, FindUnderscoresBelowTheBaselineEvenWhenTheyTouchLetters) {
    InkSheet sheet(200, 40);
    sheet.word(10, 10, 3).word(44, 10, 3);  // letters stand on row 20
    sheet.ink(33, 20, 11, 1);               // an underscore touching both words
    sheet.ink(80, 20, 60, 1);               // an underline far longer than a few letters
    const Glyphs glyphs = findGlyphs(sheet.image());
    const auto lines = findTextLines(glyphs, kOnePanel);
    ASSERT_EQ(lines.size(), 1u);
    // The baseline is the first row below the letters, 10 + 10, which is also the row the
    // underscore is drawn on.
    EXPECT_EQ(lines[0].baseline, 20);
    const auto found = underscoresOn(sheet.image(), lines[0], glyphs.textHeight);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].left, 33);
    EXPECT_EQ(found[0].right, 44);
}

TEST(WordCleanup, JoinsWordsAcrossAnUnderscoreOnly) {
    const auto word = [](std::string text, float x, float width) {
        return PlacedWord{std::move(text), WordRect{x, 10, width, 10}, 0};
    };
    const std::vector<PixelRect> underscore = {PixelRect{40, 20, 48, 21}};
    struct Case {
        std::vector<PlacedWord> words;
        std::vector<std::string> expected;
    };
    // The underscore covers 40 to 48. It fills the gap after DATABASE exactly, so it is written
    // in; VAT_ already ends in one, which must not be doubled. Under "changes" it lies below a
    // word and not in a gap, and between "far" and "apart" it leaves 20 and 12 pixels open, too
    // far to join them.
    for (const Case& c : {Case{{word("DATABASE", 0, 40), word("URL:", 48, 20)}, {"DATABASE_URL:"}},
                          Case{{word("VAT_", 0, 44), word("RATE", 48, 20)}, {"VAT_RATE"}},
                          Case{{word("Save", 0, 30), word("changes", 36, 30)}, {"Save", "changes"}},
                          Case{{word("far", 0, 20), word("apart", 60, 30)}, {"far", "apart"}}}) {
        std::vector<std::string> texts;
        for (const auto& w : joinAcrossUnderscores(c.words, underscore, 10)) {
            texts.push_back(w.text);
        }
        EXPECT_EQ(texts, c.expected);
    }
}

TEST(WordCleanup, DropsIconsReadAsSymbolsAndKeepsRealText) {
    struct Case {
        const char* word;
        float confidence;
        bool kept;
    };
    // Confidence alone does not decide: "Settings" stays at 12 while "©" goes at 95. Letters count
    // in any script, and a lone sign such as "-" or "{" stays when read with high confidence,
    // while "(" at 51 does not.
    for (const Case& c :
         {Case{"Settings", 12, true}, Case{"Jürgen", 30, true}, Case{"日本", 40, true},
          Case{"-", 83, true}, Case{"{", 89, true}, Case{"“USD”,", 60, true}, Case{"(", 51, false},
          Case{"’", 0, false}, Case{"©", 95, false}, Case{"©)", 86, false}, Case{"»", 90, false},
          Case{"_—", 3, false}}) {
        EXPECT_EQ(keepWord(c.word, c.confidence), c.kept) << c.word << " at " << c.confidence;
    }
}

TEST(TextLines, ALetterSeveralTimesTallerStaysWithTheWordItStarts) {
    // A large first letter standing on the baseline of the word's other letters, beside a
    // frame as tall that stands beside nothing.
    InkSheet sheet(400, 100);
    // The letter: a ring 30 wide and 50 high, its strokes 6 thick.
    sheet.ink(10, 20, 6, 50).ink(34, 20, 6, 50).ink(10, 20, 30, 6).ink(10, 64, 30, 6);
    sheet.word(44, 60, 5);  // the rest of the word, 10 high, on the same baseline
    // The frame's bottom edge is at 90, level with the bottom of the word at 200, but 78 pixels to
    // its right. If it were taken for a tall letter, that line would end at 360 instead of 222.
    sheet.ink(300, 10, 2, 80).ink(300, 10, 60, 2).ink(358, 10, 2, 80).ink(300, 88, 60, 2);
    sheet.word(200, 80, 3);
    const Glyphs glyphs = findGlyphs(sheet.image());
    const auto lines = findTextLines(glyphs, kOnePanel);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bounds.left, 10);
    EXPECT_EQ(lines[0].bounds.top, 20);
    EXPECT_EQ(lines[1].bounds.left, 200);
    EXPECT_EQ(lines[1].bounds.right, 222);
}

TEST(WordCleanup, KeepsALineCutByThePicturesEdgeOnlyWhenEveryWordIsSure) {
    const auto word = [](std::string text, float confidence) {
        return PlacedWord{std::move(text), WordRect{0, 0, 10, 10}, 0, confidence};
    };
    EXPECT_TRUE(cutByEdge(PixelRect{0, 0, 50, 8}, 100));
    EXPECT_TRUE(cutByEdge(PixelRect{0, 93, 50, 100}, 100));
    EXPECT_FALSE(cutByEdge(PixelRect{0, 1, 50, 99}, 100));
    struct Case {
        std::vector<PlacedWord> words;
        std::size_t kept;
    };
    // A cut line is kept or dropped whole: one word at 62 also discards its neighbours at 88 and
    // 90. High confidence is not enough either, as "--" at 96 has no letter or digit.
    for (const Case& c : {Case{{word("Invoice", 93), word("Customer", 91)}, 2},
                          Case{{word("Wari", 88), word("MVP", 62), word("Ie", 90)}, 0},
                          Case{{word("=a", 40), word("nse", 91)}, 0}, Case{{word("--", 96)}, 0}}) {
        EXPECT_EQ(wordsOfACutLine(c.words).size(), c.kept) << c.words.front().text;
    }
}

TEST(WordCleanup, DropsSwitchKnobsReadAsBrackets) {
    // The shape gives a knob away: a bracket 34 wide and 18 high is far too broad for a real one,
    // which is narrow like the 5 by 16 case. Other texts are left alone whatever their shape.
    EXPECT_TRUE(isRoundDrawing(")", WordRect{0, 0, 34, 18}));
    EXPECT_TRUE(isRoundDrawing("(", WordRect{0, 0, 20, 18}));
    EXPECT_FALSE(isRoundDrawing(")", WordRect{0, 0, 5, 16}));
    EXPECT_FALSE(isRoundDrawing("O", WordRect{0, 0, 12, 14}));
    EXPECT_FALSE(isRoundDrawing("OK", WordRect{0, 0, 20, 14}));
    const auto alone = [](std::string text) {
        return std::vector<PlacedWord>{PlacedWord{std::move(text), WordRect{0, 0, 4, 14}, 0, 90}};
    };
    EXPECT_TRUE(isLoneBracket(alone(")")));
    EXPECT_FALSE(isLoneBracket(alone("O")));
    EXPECT_FALSE(isLoneBracket(alone("):")));
}

TEST(WordCleanup, ABulletFoundInTheInkIsWrittenAsABullet) {
    const PixelRect dot{2, 14, 7, 19};
    const auto word = [](std::string text, float x) {
        return PlacedWord{std::move(text), WordRect{x, 10, 8.0f * text.size(), 12}, 0, 90};
    };
    const auto textsOf = [](const std::vector<PlacedWord>& words) {
        std::vector<std::string> out;
        for (const auto& w : words) {
            out.push_back(w.text);
        }
        return out;
    };
    using Texts = std::vector<std::string>;
    // The dot covers 2 to 7. A single character lying over it is a misread bullet and is replaced;
    // when the first word starts beyond it, at 12, a bullet is put in front. "once" also covers
    // the dot but is a longer word, so it stays as it is.
    EXPECT_EQ(textsOf(withBullet({word("*", 2), word("Two", 12)}, dot)), (Texts{"•", "Two"}));
    EXPECT_EQ(textsOf(withBullet({word("e", 1), word("Two", 12)}, dot)), (Texts{"•", "Two"}));
    EXPECT_EQ(textsOf(withBullet({word("One", 12)}, dot)), (Texts{"•", "One"}));
    EXPECT_EQ(textsOf(withBullet({word("once", 2)}, dot)), (Texts{"once"}));
}

TEST(WordCleanup, StraightensCurlyQuotes) {
    EXPECT_EQ(straightQuotes("“currency”: ‘EUR’"), "\"currency\": 'EUR'");
    // Other characters outside ASCII, here the umlaut, the dash and the euro sign, must come
    // through unchanged.
    EXPECT_EQ(straightQuotes("Jürgen — 5 €"), "Jürgen — 5 €");
}

}  // namespace
}  // namespace vk
