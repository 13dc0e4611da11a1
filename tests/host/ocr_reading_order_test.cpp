/*
 * Builds rows of words at chosen positions and checks the order in which their text comes out. The
 * first group gives each panel its own column span, so the order follows from how the spans
 * overlap and from height. The panel layout group puts all text in one panel with one span, so
 * columns, tables and side lists must be told apart by where the stretches stand. Between them,
 * the stretch tests check how a row is cut at its wide gaps, a step readingOrder does not do
 * itself.
 */
#include "ocr/reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

PlacedWord word(std::string text, float x, float y, std::int32_t panel = 0, float height = 12) {
    // Eight pixels a byte makes right edges easy to work out: "Save" at 252 ends at 284. The size
    // is taken before `text` is moved from.
    const float width = 8.0f * static_cast<float>(text.size());
    return PlacedWord{std::move(text), WordRect{x, y, width, height}, panel};
}

std::vector<std::string> texts(const std::vector<SourceLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        out.push_back(line.text);
    }
    return out;
}

// Rows as the recogniser makes them: words of one panel at one height form a row, left to
// right, and its column is its panel's span.
std::vector<TextRow> rowsIn(std::vector<PlacedWord> words,
                            const std::vector<std::pair<float, float>>& panelSpans) {
    std::vector<TextRow> rows;
    for (auto& w : words) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const TextRow& r) {
            // Exact comparison works because the tests give words of one row the same literal
            // height; a y that differs at all starts a new row.
            return r.panel == w.panel && r.bounds.y == w.rect.y;
        });
        if (row == rows.end()) {
            // The panel number is the index into the spans, and at() throws when a test names a
            // panel without one.
            const auto& span = panelSpans.at(static_cast<std::size_t>(w.panel));
            rows.push_back(TextRow{{}, w.panel, w.rect, span.first, span.second});
            // push_back may move the rows and leave the old iterator dangling, so it is taken
            // anew.
            row = rows.end() - 1;
        }
        // The row grows to the right edge of the latest word, so words of one row must be passed
        // left to right. "Save" at 252 and "Cancel" at 400 give 400 + 48 - 252 = 196. This has to
        // come before the move in the next step.
        row->bounds.width = w.rect.x + w.rect.width - row->bounds.x;
        row->words.push_back(std::move(w));
    }
    return rows;
}

// The order cannot come from height alone: "Downloads" at 250 precedes "Notifications" at 90
// because the sidebar is read to its end first. The bars overlap both columns and so stay above
// and below them.
TEST(ReadingOrder, ReadsTopBarThenSidebarThenPageThenStatusBar) {
    // Panels: 0 top bar and 3 status bar across the width, 1 sidebar, 2 page.
    const std::vector<std::pair<float, float>> spans = {{0, 800}, {0, 200}, {200, 800}, {0, 800}};
    // The words are deliberately not in reading order, and rowsIn keeps the order of first
    // appearance. "Save" and "Cancel" share a row and come out as one line although 116 pixels lie
    // between them.
    const auto rows = rowsIn(
        {word("Account", 12, 8, 0), word("Notifications", 232, 90, 2), word("General", 20, 80, 1),
         word("Appearance", 20, 114, 1), word("Choose", 232, 130, 2), word("Downloads", 20, 250, 1),
         word("Save", 252, 410, 2), word("Cancel", 400, 410, 2), word("Synced", 12, 580, 3)},
        spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Account", "General", "Appearance", "Downloads",
                                        "Notifications", "Choose", "Save Cancel", "Synced"}));
}

// The spans overlap from 574 to 575. Were that enough to make one column, the rows would be sorted
// by height and "Time" at 512 would land between "Reports" at 440 and "Integrations" at 595.
TEST(ReadingOrder, ASeamPixelClaimedByBothPanelsDoesNotJoinTheirColumns) {
    // The page's run reaches one pixel into the sidebar where the two meet.
    const std::vector<std::pair<float, float>> spans = {{0, 575}, {574, 2500}};
    const auto rows = rowsIn(
        {word("Reports", 50, 440, 0), word("Time", 665, 512, 1), word("Integrations", 50, 595, 0)},
        spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Reports", "Integrations", "Time"}));
}

// "Outline" stands higher than "Quarterly", 80 against 100, yet the left column goes first.
TEST(ReadingOrder, ReadsTheMainPageBeforeARightHandPanel) {
    const std::vector<std::pair<float, float>> spans = {{0, 1500}, {1500, 1920}};
    const auto rows = rowsIn({word("Outline", 1530, 80, 1), word("Quarterly", 380, 100, 0),
                              word("Revenue", 380, 160, 0), word("Appendix", 1530, 140, 1)},
                             spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Quarterly", "Revenue", "Outline", "Appendix"}));
}

// Panels 0 and 3 have the same span, 0 to 300, so without the banner's cut "A2" would follow "A1"
// directly.
TEST(ReadingOrder, AFullWidthRowBetweenTwoColumnsSeparatesThem) {
    // Two columns above a full-width banner, then two more below it: the banner ends the
    // first pair of columns before the second pair starts.
    const std::vector<std::pair<float, float>> spans = {
        {0, 300}, {300, 600}, {0, 600}, {0, 300}, {300, 600}};
    const auto rows =
        rowsIn({word("A1", 10, 10, 0), word("B1", 310, 10, 1), word("Banner", 10, 50, 2),
                word("A2", 10, 90, 3), word("B2", 310, 90, 4)},
               spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"A1", "B1", "Banner", "A2", "B2"}));
}

TEST(ReadingOrder, KeepsEveryRowAndItsWordBoxes) {
    const auto rows =
        rowsIn({word("one", 10, 10), word("two", 60, 10), word("three", 10, 40)}, {{0, 200}});
    const auto lines = readingOrder(rows);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].words.size(), 2u);
    // The second box still has the position it was given, so joining the words into one text does
    // not merge their boxes.
    EXPECT_FLOAT_EQ(lines[0].words[1].x, 60);
    EXPECT_TRUE(readingOrder({}).empty());
}

// A stretch as the recogniser makes it: words 8 pixels a letter, 5 apart, 12 high, in
// panel 0 that spans the picture.
TextRow stretch(const std::string& text, float x, float y) {
    TextRow row;
    // Every stretch gets this same span and the default panel, so neither can hint at the columns
    // inside the panel.
    row.columnLeft = 0;
    row.columnRight = 1000;
    std::istringstream words(text);
    std::string w;
    float at = x;
    while (words >> w) {
        row.words.push_back(word(w, at, y));
        at += 8.0f * static_cast<float>(w.size()) + 5;
    }
    // `at` has already stepped over a gap after the last word, which is taken off again: "Page 2
    // of 7" is 64 pixels of letters and three gaps, 79 wide. The text needs at least one word.
    row.bounds = WordRect{x, y, at - 5 - x, 12};
    return row;
}

// The row's words at the given left edges, each 8 pixels a letter.
TextRow rowOf(const std::vector<std::pair<std::string, float>>& words) {
    // Bounds, panel and column are left at their defaults; the words carry all the positions these
    // cases use.
    TextRow row;
    for (const auto& [text, x] : words) {
        row.words.push_back(word(text, x, 10));
    }
    return row;
}

// With text 10 high, a gap of 20 is two text heights. "name" ends at 93 and "Ada" starts at 120,
// so 27 splits them, beside a median of 5. The table cells lie 28 and 30 apart, far below twice
// their median, and split by height. The 8 pixels before "three" stay under both 10 and 20, so
// that row remains whole.
TEST(Stretches, EndWhereAGapIsTwiceTheRowsMedianGapOrTwoTextHeights) {
    struct Case {
        const char* what;
        TextRow row;
        std::vector<std::string> stretches;
    };
    // Text 10 pixels high; words 5 apart make an ordinary space.
    const Case cases[] = {
        {"a sentence",
         rowOf({{"Save", 0}, {"your", 37}, {"changes", 74}, {"now", 135}}),
         {"Save your changes now"}},
        {"a label and its value",
         rowOf({{"Display", 0}, {"name", 61}, {"Ada", 120}, {"Lovelace", 149}}),
         {"Display name", "Ada Lovelace"}},
        {"one word per table cell",
         rowOf({{"Name", 0}, {"Owner", 60}, {"Due", 130}}),
         {"Name", "Owner", "Due"}},
        {"a line number and its code",
         rowOf({{"12", 0}, {"return", 40}, {"net.quantize(CENT)", 93}}),
         {"12", "return net.quantize(CENT)"}},
        {"a word a little farther off than the rest",
         rowOf({{"one", 0}, {"two", 29}, {"three", 61}, {"four", 106}}),
         {"one two three four"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> got;
        for (const auto& s : splitIntoStretches(c.row, 10)) {
            std::string text;
            for (const auto& w : s.words) {
                text += text.empty() ? w.text : " " + w.text;
            }
            got.push_back(text);
            // Each stretch needs bounds of its own, from its first word's left edge to its last
            // word's right edge: "Ada Lovelace" runs from 120 to 213, not over the whole row.
            EXPECT_FLOAT_EQ(s.bounds.x, s.words.front().rect.x);
            EXPECT_FLOAT_EQ(s.bounds.x + s.bounds.width,
                            s.words.back().rect.x + s.words.back().rect.width);
        }
        EXPECT_EQ(got, c.stretches);
    }
}

std::vector<std::string> readingOf(std::vector<TextRow> rows) {
    return texts(readingOrder(rows));
}

// The widest line on the left ends at 291 and the right column starts at 360, so an empty strip
// runs down all three rows. The heading and the page number stand alone on their rows and must
// stay before and after both columns.
TEST(PanelLayout, ReadsTextColumnsOneAfterTheOther) {
    // Two columns of prose whose lines stand on the same rows, under a heading.
    EXPECT_EQ(
        readingOf({stretch("Reading the screen", 20, 0),
                   stretch("Optical character recognition turns", 20, 40),
                   stretch("Screens are easier than paper", 360, 40),
                   stretch("pictures of text into text", 20, 58),
                   stretch("in one way: letters are sharp", 360, 58),
                   stretch("that a program can search.", 20, 76),
                   stretch("and the colours are flat.", 360, 76), stretch("Page 2 of 7", 20, 120)}),
        (std::vector<std::string>{"Reading the screen", "Optical character recognition turns",
                                  "pictures of text into text", "that a program can search.",
                                  "Screens are easier than paper", "in one way: letters are sharp",
                                  "and the colours are flat.", "Page 2 of 7"}));
}

// These layouts also have empty strips between their columns, but reading down them would part a
// label from its value. The tests fix the opposite result from the prose columns above.
TEST(PanelLayout, ReadsTablesFormsAndLineNumbersRowByRow) {
    struct Case {
        const char* what;
        std::vector<TextRow> rows;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"a table",
         {stretch("Name", 20, 0), stretch("Owner", 200, 0), stretch("Due", 320, 0),
          stretch("Docs", 20, 20), stretch("Ada", 200, 20), stretch("14 May", 320, 20),
          stretch("Release notes", 20, 40), stretch("Grace", 200, 40), stretch("16 May", 320, 40)},
         {"Name", "Owner", "Due", "Docs", "Ada", "14 May", "Release notes", "Grace", "16 May"}},
        {"labels and values",
         {stretch("Display name", 20, 0), stretch("Ada Lovelace", 200, 0),
          stretch("Time zone", 20, 24), stretch("(UTC+01:00) Madrid", 200, 24),
          stretch("Date format", 20, 48), stretch("DD/MM/YYYY", 200, 48)},
         {"Display name", "Ada Lovelace", "Time zone", "(UTC+01:00) Madrid", "Date format",
          "DD/MM/YYYY"}},
        {"line numbers and code",
         {stretch("1", 8, 0), stretch("import json", 40, 0), stretch("2", 8, 18),
          stretch("3", 8, 36), stretch("def load(path):", 40, 36), stretch("4", 8, 54),
          stretch("return json.load(path)", 72, 54)},
         {"1", "import json", "2", "3", "def load(path):", "4", "return json.load(path)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readingOf(c.rows), c.order);
    }
}

TEST(PanelLayout, ReadsAListBesideThePageBeforeIt) {
    // A sidebar on the page's own background: short items whose spacing is not the page's.
    EXPECT_EQ(
        readingOf({stretch("Overview", 10, 8), stretch("Quarterly revenue rose by 12%", 200, 0),
                   stretch("against the first quarter,", 200, 17), stretch("Invoices", 10, 42),
                   stretch("led by the northern region", 200, 34),
                   stretch("and two new customers.", 200, 51), stretch("Reports", 10, 76),
                   stretch("Costs stayed flat over", 200, 68),
                   stretch("the same three months.", 200, 85)}),
        (std::vector<std::string>{"Overview", "Invoices", "Reports",
                                  "Quarterly revenue rose by 12%", "against the first quarter,",
                                  "led by the northern region", "and two new customers.",
                                  "Costs stayed flat over", "the same three months."}));
}

}  // namespace
}  // namespace vk
