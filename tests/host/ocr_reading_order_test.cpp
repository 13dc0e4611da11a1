#include "ocr/reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

PlacedWord word(std::string text, float x, float y, std::int32_t panel = 0, float height = 12) {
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
            return r.panel == w.panel && r.bounds.y == w.rect.y;
        });
        if (row == rows.end()) {
            const auto& span = panelSpans.at(static_cast<std::size_t>(w.panel));
            rows.push_back(TextRow{{}, w.panel, w.rect, span.first, span.second});
            row = rows.end() - 1;
        }
        row->bounds.width = w.rect.x + w.rect.width - row->bounds.x;
        row->words.push_back(std::move(w));
    }
    return rows;
}

TEST(ReadingOrder, ReadsTopBarThenSidebarThenPageThenStatusBar) {
    // Panels: 0 top bar and 3 status bar across the width, 1 sidebar, 2 page.
    const std::vector<std::pair<float, float>> spans = {{0, 800}, {0, 200}, {200, 800}, {0, 800}};
    const auto rows = rowsIn(
        {word("Account", 12, 8, 0), word("Notifications", 232, 90, 2), word("General", 20, 80, 1),
         word("Appearance", 20, 114, 1), word("Choose", 232, 130, 2), word("Downloads", 20, 250, 1),
         word("Save", 252, 410, 2), word("Cancel", 400, 410, 2), word("Synced", 12, 580, 3)},
        spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Account", "General", "Appearance", "Downloads",
                                        "Notifications", "Choose", "Save Cancel", "Synced"}));
}

TEST(ReadingOrder, ASeamPixelClaimedByBothPanelsDoesNotJoinTheirColumns) {
    // The page's run reaches one pixel into the sidebar where the two meet.
    const std::vector<std::pair<float, float>> spans = {{0, 575}, {574, 2500}};
    const auto rows = rowsIn(
        {word("Reports", 50, 440, 0), word("Time", 665, 512, 1), word("Integrations", 50, 595, 0)},
        spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Reports", "Integrations", "Time"}));
}

TEST(ReadingOrder, ReadsTheMainPageBeforeARightHandPanel) {
    const std::vector<std::pair<float, float>> spans = {{0, 1500}, {1500, 1920}};
    const auto rows = rowsIn({word("Outline", 1530, 80, 1), word("Quarterly", 380, 100, 0),
                              word("Revenue", 380, 160, 0), word("Appendix", 1530, 140, 1)},
                             spans);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Quarterly", "Revenue", "Outline", "Appendix"}));
}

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
    EXPECT_FLOAT_EQ(lines[0].words[1].x, 60);
    EXPECT_TRUE(readingOrder({}).empty());
}

}  // namespace
}  // namespace vk
