#include "ocr/reading_order.h"

#include <gtest/gtest.h>

#include <string>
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

// Rows whose columns are their panels' spans, as the recogniser sets them.
std::vector<TextRow> rowsIn(std::vector<PlacedWord> words,
                            const std::vector<std::pair<float, float>>& panelSpans) {
    auto rows = groupRows(std::move(words));
    for (auto& row : rows) {
        row.columnLeft = panelSpans.at(static_cast<std::size_t>(row.panel)).first;
        row.columnRight = panelSpans.at(static_cast<std::size_t>(row.panel)).second;
    }
    return rows;
}

TEST(ReadingOrder, JoinsARowOfOnePanelHoweverFarApartItsWordsAre) {
    // A table without borders: cells far apart, a row's baselines a pixel or two apart.
    const auto rows =
        groupRows({word("Qty", 400, 11), word("Item", 20, 10), word("Price", 250, 10),
                   word("Pencils", 20, 30), word("2", 400, 31), word("$1.20", 250, 29)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(texts(readingOrder(rows)),
              (std::vector<std::string>{"Item Price Qty", "Pencils $1.20 2"}));
}

TEST(ReadingOrder, KeepsRowsOfDifferentPanelsApartOnTheSameBaseline) {
    const auto rows = groupRows({word("General", 20, 50, 1), word("Notifications", 240, 50, 2)});
    EXPECT_EQ(rows.size(), 2u);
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
    const auto rows = groupRows({word("one", 10, 10), word("two", 60, 10), word("three", 10, 40)});
    const auto lines = readingOrder(rows);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].words.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].words[1].x, 60);
    EXPECT_TRUE(readingOrder({}).empty());
    // Words without a size carry no position and are dropped.
    EXPECT_TRUE(groupRows({PlacedWord{"ghost", WordRect{5, 5, 0, 0}, 0}}).empty());
}

}  // namespace
}  // namespace vk
