#include "ocr/reading_order.h"

#include <algorithm>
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

}  // namespace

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
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            if (a != b && before(a, b)) {
                after[a].push_back(b);
                ++waitingOn[b];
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
