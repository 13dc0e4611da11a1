#include "ocr/reading_order.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vk {
namespace {

// The share of the narrower of two columns they may have in common and still count as
// side by side.
constexpr float kSliver = 0.1f;

float middleOf(const WordRect& r) {
    return r.y + r.height / 2;
}

// Columns that share no more than a sliver (a seam pixel claimed by both panels) do not
// overlap.
float sliver(const TextRow& a, const TextRow& b) {
    const float narrower = std::min(a.columnRight - a.columnLeft, b.columnRight - b.columnLeft);
    return kSliver * narrower;
}

bool columnsOverlap(const TextRow& a, const TextRow& b) {
    const float shared =
        std::min(a.columnRight, b.columnRight) - std::max(a.columnLeft, b.columnLeft);
    return shared > sliver(a, b);
}

bool whollyLeftOf(const TextRow& a, const TextRow& b) {
    return a.columnRight <= b.columnLeft + sliver(a, b);
}

// Stretches: a narrow space, as a share of the text height, is the least median gap.
constexpr float kNarrowSpace = 0.3f;
constexpr float kStretchGapTimesMedian = 2.0f;
constexpr float kStretchGapTextHeights = 2.0f;

// Panel layout: a gutter is at least this share of the usual line height wide.
constexpr float kGutterLineHeights = 0.8f;
// The two sides of a gutter stand beside each other over at least this many line heights.
constexpr float kGutterRows = 1.5f;
// Lines whose middles differ by at most this share of the taller line share a row.
constexpr float kSameRow = 0.35f;
// Columns that are not text are still read one after the other when fewer than this
// share of their lines has a neighbour on the same row in another column (a list beside a
// page, each with its own line spacing), and each holds at least kListLines lines.
constexpr float kAlignedShare = 0.3f;
constexpr std::size_t kListLines = 3;
// Text columns hold at least this many words a line on average.
constexpr float kProseWords = 3.0f;

struct Box {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float middle() const { return (top + bottom) / 2; }
    float height() const { return bottom - top; }
};

Box boxOf(const WordRect& r) {
    return Box{r.x, r.y, r.x + r.width, r.y + r.height};
}

float medianOf(std::vector<float> values) {
    if (values.empty()) {
        return 0;
    }
    const auto mid = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

class PanelLayout {
  public:
    PanelLayout(const std::vector<TextRow>& rows, const std::vector<std::size_t>& members)
        : rows_(rows) {
        std::vector<float> heights;
        for (const std::size_t i : members) {
            heights.push_back(rows[i].bounds.height);
        }
        lineHeight_ = std::max(1.0f, medianOf(heights));
    }

    void read(std::vector<std::size_t> part, std::vector<std::size_t>& out) const {
        if (part.size() <= 1) {
            out.insert(out.end(), part.begin(), part.end());
            return;
        }
        // An empty band across the whole part, a line high or more, ends what lies above
        // it (a heading, a footer under one column) before any gutter is looked for.
        if (auto bands = bandsOf(part, lineHeight_); bands.size() > 1) {
            for (auto& band : bands) {
                read(std::move(band), out);
            }
            return;
        }
        if (auto columns = columnsOf(part); columns.size() > 1) {
            if (isTable(columns)) {
                byRows(std::move(part), out);
            } else {
                for (auto& column : columns) {
                    read(std::move(column), out);
                }
            }
            return;
        }
        auto bands = bandsOf(part, 0);
        if (bands.size() > 1) {
            for (auto& band : bands) {
                read(std::move(band), out);
            }
            return;
        }
        byRows(std::move(part), out);
    }

  private:
    Box box(std::size_t i) const { return boxOf(rows_[i].bounds); }

    // The part cut at its gutters, left to right; one column when it has none.
    std::vector<std::vector<std::size_t>> columnsOf(std::vector<std::size_t> part) const {
        std::sort(part.begin(), part.end(),
                  [&](std::size_t a, std::size_t b) { return box(a).left < box(b).left; });
        std::vector<std::vector<std::size_t>> columns{{}};
        std::vector<Box> extents{box(part.front())};
        float reach = box(part.front()).right;
        for (const std::size_t i : part) {
            const Box b = box(i);
            if (!columns.back().empty() && b.left - reach >= kGutterLineHeights * lineHeight_) {
                columns.emplace_back();
                extents.push_back(b);
            }
            columns.back().push_back(i);
            Box& e = extents.back();
            e = Box{std::min(e.left, b.left), std::min(e.top, b.top), std::max(e.right, b.right),
                    std::max(e.bottom, b.bottom)};
            reach = std::max(reach, b.right);
        }
        // A gutter counts only where text stands on both sides of it over several rows:
        // otherwise the two sides join again.
        std::vector<std::vector<std::size_t>> kept{std::move(columns.front())};
        Box keptExtent = extents.front();
        for (std::size_t c = 1; c < columns.size(); ++c) {
            const float beside = std::min(keptExtent.bottom, extents[c].bottom) -
                                 std::max(keptExtent.top, extents[c].top);
            if (beside >= kGutterRows * lineHeight_) {
                kept.push_back(std::move(columns[c]));
                keptExtent = extents[c];
            } else {
                kept.back().insert(kept.back().end(), columns[c].begin(), columns[c].end());
                keptExtent = Box{std::min(keptExtent.left, extents[c].left),
                                 std::min(keptExtent.top, extents[c].top),
                                 std::max(keptExtent.right, extents[c].right),
                                 std::max(keptExtent.bottom, extents[c].bottom)};
            }
        }
        return kept;
    }

    bool isTable(const std::vector<std::vector<std::size_t>>& columns) const {
        bool allProse = true;
        struct Mark {
            float middle;
            float height;
            std::size_t column;
        };
        std::vector<Mark> marks;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::size_t words = 0;
            for (const std::size_t i : columns[c]) {
                words += rows_[i].words.size();
                marks.push_back(Mark{box(i).middle(), box(i).height(), c});
            }
            if (static_cast<float>(words) < kProseWords * static_cast<float>(columns[c].size())) {
                allProse = false;
            }
        }
        if (allProse) {
            return false;
        }
        for (const auto& column : columns) {
            if (column.size() < kListLines) {
                return true;
            }
        }
        // Lines with a neighbour on the same row in another column, found among the lines
        // next to each other by height.
        std::sort(marks.begin(), marks.end(),
                  [](const Mark& a, const Mark& b) { return a.middle < b.middle; });
        std::size_t aligned = 0;
        for (std::size_t k = 0; k < marks.size(); ++k) {
            const auto sameRow = [&](std::size_t j) {
                const float room = kSameRow * std::max(marks[k].height, marks[j].height);
                return std::abs(marks[k].middle - marks[j].middle) <= room;
            };
            bool found = false;
            for (std::size_t j = k + 1; j < marks.size() && !found && sameRow(j); ++j) {
                found = marks[j].column != marks[k].column;
            }
            for (std::size_t j = k; j-- > 0 && !found && sameRow(j);) {
                found = marks[j].column != marks[k].column;
            }
            aligned += found ? 1 : 0;
        }
        return static_cast<float>(aligned) >= kAlignedShare * static_cast<float>(marks.size());
    }

    // The part cut at its widest empty bands across, top to bottom; one band when no
    // empty band at least `least` high runs across it.
    std::vector<std::vector<std::size_t>> bandsOf(std::vector<std::size_t> part,
                                                  float least) const {
        std::sort(part.begin(), part.end(),
                  [&](std::size_t a, std::size_t b) { return box(a).top < box(b).top; });
        std::vector<float> gaps;  // before each line of `part` but the first
        float reach = box(part.front()).bottom;
        float widest = 0;
        for (std::size_t k = 1; k < part.size(); ++k) {
            const Box b = box(part[k]);
            gaps.push_back(b.top - reach);
            widest = std::max(widest, b.top - reach);
            reach = std::max(reach, b.bottom);
        }
        std::vector<std::vector<std::size_t>> bands{{part.front()}};
        if (widest <= 0 || widest < least) {
            bands.front() = std::move(part);
            return bands;
        }
        // Gaps nearly as wide as the widest count as cuts too: a list's even spacing is
        // cut in one go.
        const float cut = std::max(widest * 0.75f, std::nextafter(0.0f, 1.0f));
        for (std::size_t k = 1; k < part.size(); ++k) {
            if (gaps[k - 1] >= cut) {
                bands.emplace_back();
            }
            bands.back().push_back(part[k]);
        }
        return bands;
    }

    // Rows top to bottom, each left to right: a line joins the row whose first line's
    // middle lies within its height.
    void byRows(std::vector<std::size_t> part, std::vector<std::size_t>& out) const {
        std::sort(part.begin(), part.end(),
                  [&](std::size_t a, std::size_t b) { return box(a).middle() < box(b).middle(); });
        for (std::size_t start = 0; start < part.size();) {
            const Box first = box(part[start]);
            std::size_t end = start + 1;
            while (end < part.size() && box(part[end]).top < first.middle() &&
                   box(part[end]).middle() <= first.bottom) {
                ++end;
            }
            std::stable_sort(
                part.begin() + static_cast<long>(start), part.begin() + static_cast<long>(end),
                [&](std::size_t a, std::size_t b) { return box(a).left < box(b).left; });
            out.insert(out.end(), part.begin() + static_cast<long>(start),
                       part.begin() + static_cast<long>(end));
            start = end;
        }
    }

    const std::vector<TextRow>& rows_;
    float lineHeight_ = 1;
};

}  // namespace

std::vector<TextRow> splitIntoStretches(TextRow row, float textHeight) {
    std::vector<TextRow> out;
    if (row.words.empty()) {
        return out;
    }
    std::vector<float> gaps;
    for (std::size_t k = 1; k < row.words.size(); ++k) {
        const WordRect& a = row.words[k - 1].rect;
        gaps.push_back(std::max(0.0f, row.words[k].rect.x - (a.x + a.width)));
    }
    const float median = std::max(medianOf(gaps), kNarrowSpace * textHeight);
    const float split =
        std::min(kStretchGapTimesMedian * median, kStretchGapTextHeights * textHeight);
    const auto start = [&](PlacedWord word) {
        TextRow stretch;
        stretch.panel = row.panel;
        stretch.columnLeft = row.columnLeft;
        stretch.columnRight = row.columnRight;
        stretch.bounds = word.rect;
        stretch.words.push_back(std::move(word));
        out.push_back(std::move(stretch));
    };
    start(std::move(row.words.front()));
    for (std::size_t k = 1; k < row.words.size(); ++k) {
        if (gaps[k - 1] >= split) {
            start(std::move(row.words[k]));
            continue;
        }
        TextRow& stretch = out.back();
        const Box b = boxOf(stretch.bounds);
        const Box w = boxOf(row.words[k].rect);
        const float top = std::min(b.top, w.top);
        stretch.bounds = WordRect{b.left, top, std::max(b.right, w.right) - b.left,
                                  std::max(b.bottom, w.bottom) - top};
        stretch.words.push_back(std::move(row.words[k]));
    }
    return out;
}

std::vector<std::size_t> panelOrder(const std::vector<TextRow>& rows,
                                    const std::vector<std::size_t>& members) {
    std::vector<std::size_t> out;
    out.reserve(members.size());
    if (!members.empty()) {
        PanelLayout(rows, members).read(members, out);
    }
    return out;
}

std::vector<SourceLine> readingOrder(const std::vector<TextRow>& rows) {
    const std::size_t n = rows.size();
    // Rows sorted by height on the page, so that "a row between A and B" is a range.
    std::vector<std::size_t> byMiddle(n);
    for (std::size_t i = 0; i < n; ++i) {
        byMiddle[i] = i;
    }
    std::stable_sort(byMiddle.begin(), byMiddle.end(), [&](std::size_t a, std::size_t b) {
        return middleOf(rows[a].bounds) < middleOf(rows[b].bounds);
    });
    std::vector<std::size_t> rank(n);
    for (std::size_t k = 0; k < n; ++k) {
        rank[byMiddle[k]] = k;
    }
    const auto spannedBetween = [&](std::size_t a, std::size_t b) {
        const auto [low, high] = std::minmax(rank[a], rank[b]);
        for (std::size_t k = low + 1; k < high; ++k) {
            const TextRow& c = rows[byMiddle[k]];
            if (columnsOverlap(c, rows[a]) && columnsOverlap(c, rows[b])) {
                return true;
            }
        }
        return false;
    };
    const auto before = [&](std::size_t a, std::size_t b) {
        const TextRow& ra = rows[a];
        const TextRow& rb = rows[b];
        if (columnsOverlap(ra, rb)) {
            return rank[a] < rank[b];
        }
        return whollyLeftOf(ra, rb) && !spannedBetween(a, b);
    };

    std::vector<std::vector<std::size_t>> after(n);
    std::vector<std::size_t> waitingOn(n, 0);
    const auto precede = [&](std::size_t a, std::size_t b) {
        after[a].push_back(b);
        ++waitingOn[b];
    };
    // Rows of one panel follow the panel's own order: each waits for the one before it.
    std::vector<std::int32_t> panels;
    for (const auto& row : rows) {
        panels.push_back(row.panel);
    }
    std::sort(panels.begin(), panels.end());
    panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
    for (const std::int32_t panel : panels) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < n; ++i) {
            if (rows[i].panel == panel) {
                members.push_back(i);
            }
        }
        const std::vector<std::size_t> order = panelOrder(rows, members);
        for (std::size_t k = 1; k < order.size(); ++k) {
            precede(order[k - 1], order[k]);
        }
    }
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            if (a != b && rows[a].panel != rows[b].panel && before(a, b)) {
                precede(a, b);
            }
        }
    }
    // Of the rows nothing else must precede, the highest, then the left-most, goes next.
    const auto readsFirst = [&](std::size_t a, std::size_t b) {
        if (rank[a] != rank[b]) {
            return rank[a] < rank[b];
        }
        return rows[a].bounds.x < rows[b].bounds.x;
    };
    std::vector<bool> done(n, false);
    std::vector<SourceLine> lines;
    lines.reserve(n);
    for (std::size_t placed = 0; placed < n; ++placed) {
        std::size_t next = n;
        std::size_t fallback = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (done[i]) {
                continue;
            }
            if (fallback == n || readsFirst(i, fallback)) {
                fallback = i;
            }
            if (waitingOn[i] == 0 && (next == n || readsFirst(i, next))) {
                next = i;
            }
        }
        if (next == n) {
            next = fallback;  // a cycle: break it at the top-most row
        }
        done[next] = true;
        for (const std::size_t b : after[next]) {
            if (waitingOn[b] > 0) {
                --waitingOn[b];
            }
        }
        SourceLine line;
        for (const auto& word : rows[next].words) {
            line.text += line.text.empty() ? word.text : " " + word.text;
            line.words.push_back(word.rect);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace vk
