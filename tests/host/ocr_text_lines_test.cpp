// Lines found from the ink, and the words kept from what the engine reads on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/text_lines.h"
#include "ocr/word_cleanup.h"

namespace vk {
namespace {

class InkSheet {
  public:
    InkSheet(int width, int height)
        : ink_{width, height,
               std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 255)} {}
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
        for (int i = 0; i < letters; ++i) {
            ink(x + i * 8, y, 6, 10);
        }
        return *this;
    }
    const GreyImage& image() const { return ink_; }

  private:
    GreyImage ink_;
};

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
    EXPECT_EQ(glyphs.textHeight, 10);

    const auto lines = findTextLines(glyphs, kOnePanel);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bounds.left, 10);
    EXPECT_EQ(lines[0].bounds.right, 230);
    EXPECT_EQ(lines[0].bounds.top, 10);
    EXPECT_EQ(lines[0].bounds.bottom, 21);
    EXPECT_EQ(lines[1].bounds.top, 40);
    EXPECT_EQ(lines[1].bounds.right, 56);
}

TEST(TextLines, KeepRowsOfDifferentPanelsApart) {
    InkSheet sheet(400, 40);
    sheet.word(10, 10, 4).word(250, 10, 4);
    const auto lines =
        findTextLines(findGlyphs(sheet.image()), [](int x, int) { return x < 200 ? 1 : 2; });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].panel, lines[1].panel);
}

TEST(WordCleanup, DropsIconsReadAsSymbolsAndKeepsRealText) {
    struct Case {
        const char* word;
        float confidence;
        bool kept;
    };
    for (const Case& c :
         {Case{"Settings", 12, true}, Case{"Jürgen", 30, true}, Case{"日本", 40, true},
          Case{"-", 83, true}, Case{"{", 89, true}, Case{"“USD”,", 60, true}, Case{"(", 51, false},
          Case{"’", 0, false}, Case{"©", 95, false}, Case{"©)", 86, false}, Case{"»", 90, false},
          Case{"_—", 3, false}}) {
        EXPECT_EQ(keepWord(c.word, c.confidence), c.kept) << c.word << " at " << c.confidence;
    }
}

TEST(WordCleanup, StraightensCurlyQuotes) {
    EXPECT_EQ(straightQuotes("“currency”: ‘EUR’"), "\"currency\": 'EUR'");
    EXPECT_EQ(straightQuotes("Jürgen — 5 €"), "Jürgen — 5 €");
}

}  // namespace
}  // namespace vk
