#include "ocr/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "ocr/union_find.h"

namespace vk {
namespace {

// Ink at least this dark (half the stretch and a little less) is part of a glyph.
constexpr std::uint8_t kInkLevel = 160;
// An underscore is a single row of pixels, often split over two half-covered rows, so
// fainter ink counts for it.
constexpr std::uint8_t kFaintInkLevel = 208;
// A gap this many text heights wide splits a line into pieces read on their own.
constexpr int kPieceGap = 2;
// Letters shorter than this many pixels are not legible, on a screen or anywhere.
constexpr int kSmallestLetter = 5;
// A large first letter is at most this many times the usual glyph height.
constexpr int kLargestLetterTimes = 10;

std::vector<InkBlob> connectedBlobs(const GreyImage& ink) {
    const int w = ink.width;
    const int h = ink.height;
    const auto index = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x);
    };
    std::vector<std::int32_t> label(ink.pixels.size(), -1);
    UnionFind sets;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = index(x, y);
            if (ink.pixels[i] >= kInkLevel) {
                continue;
            }
            std::int32_t current = -1;
            // Eight-connected: left, and the three pixels above.
            for (const auto& [dx, dy] :
                 {std::pair{-1, 0}, std::pair{-1, -1}, std::pair{0, -1}, std::pair{1, -1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w) {
                    continue;
                }
                const std::int32_t other = label[index(nx, ny)];
                if (other >= 0) {
                    current = current < 0 ? other : sets.join(current, other);
                }
            }
            label[i] = current >= 0 ? current : sets.make();
        }
    }
    std::vector<InkBlob> byRoot(sets.size(), InkBlob{PixelRect{w, h, 0, 0}, 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::int32_t l = label[index(x, y)];
            if (l < 0) {
                continue;
            }
            InkBlob& blob = byRoot[static_cast<std::size_t>(sets.root(l))];
            blob.bounds = {std::min(blob.bounds.left, x), std::min(blob.bounds.top, y),
                           std::max(blob.bounds.right, x + 1), std::max(blob.bounds.bottom, y + 1)};
            ++blob.pixels;
        }
    }
    std::vector<InkBlob> blobs;
    for (const auto& blob : byRoot) {
        if (blob.pixels > 0) {
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// The median height of the blobs tall enough to be letters, or 0 when there are none.
int medianHeight(const std::vector<InkBlob>& blobs) {
    std::vector<int> heights;
    for (const auto& blob : blobs) {
        // Dots, commas and dashes say nothing about the size of the text.
        if (blob.bounds.height() >= kSmallestLetter) {
            heights.push_back(blob.bounds.height());
        }
    }
    if (heights.empty()) {
        return 0;
    }
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                     heights.end());
    return heights[heights.size() / 2];
}

bool overlapsVertically(const PixelRect& a, const PixelRect& b, double share) {
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return overlap >= share * std::min(a.height(), b.height());
}

// The most common bottom of the tall glyphs: letters with descenders are the fewer.
int baselineOf(const std::vector<PixelRect>& blobs, int text) {
    std::vector<int> bottoms;
    for (const auto& blob : blobs) {
        if (2 * blob.height() >= text) {
            bottoms.push_back(blob.bottom);
        }
    }
    if (bottoms.empty()) {
        return 0;
    }
    std::nth_element(bottoms.begin(), bottoms.begin() + static_cast<long>(bottoms.size() / 2),
                     bottoms.end());
    return bottoms[bottoms.size() / 2];
}

std::vector<PixelRect> piecesOf(std::vector<PixelRect> blobs, int text) {
    std::sort(blobs.begin(), blobs.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
    std::vector<PixelRect> pieces;
    for (const auto& blob : blobs) {
        if (!pieces.empty() && blob.left - pieces.back().right < kPieceGap * text) {
            pieces.back() = pieces.back().united(blob);
        } else {
            pieces.push_back(blob);
        }
    }
    return pieces;
}

// A line while its glyphs are gathered.
struct Building {
    TextLine line;
    PixelRect core;  // the tall glyphs only
    std::vector<PixelRect> blobs;
    std::vector<int> inkPixels;  // of each blob
};

// Each small blob (punctuation, accents, the dots of an ellipsis) joins the line of its
// panel whose glyphs reach nearest to the blob's middle, with a little room above and
// below for accents, underscores and commas; of lines as near, the first. A small blob
// near no line is a speck or part of a picture, not text, and is dropped.
template <class PanelOf>
void attachSmallBlobs(std::vector<Building>& lines, const std::vector<InkBlob>& small, int text,
                      const PanelOf& panelOf) {
    // Per panel, the lines by the top of their glyphs, and the tallest of them: only the
    // lines whose top lies within that height (and the room) of a blob can be near it.
    struct PanelLines {
        std::vector<std::size_t> byTop;
        int tallest = 0;
    };
    std::unordered_map<std::int32_t, PanelLines> panels;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        PanelLines& panel = panels[lines[l].line.panel];
        panel.byTop.push_back(l);
        panel.tallest = std::max(panel.tallest, lines[l].core.height());
    }
    for (auto& [id, panel] : panels) {
        std::sort(panel.byTop.begin(), panel.byTop.end(), [&](std::size_t a, std::size_t b) {
            return lines[a].core.top < lines[b].core.top;
        });
    }
    const int room = text / 2;
    for (const auto& blob : small) {
        const auto panel = panels.find(panelOf(blob));
        if (panel == panels.end()) {
            continue;
        }
        const auto& byTop = panel->second.byTop;
        const int middle = (blob.bounds.top + blob.bounds.bottom) / 2;
        const int lowestTop = middle + 1 - room - panel->second.tallest;
        auto at = std::lower_bound(byTop.begin(), byTop.end(), lowestTop,
                                   [&](std::size_t l, int top) { return lines[l].core.top < top; });
        std::size_t best = lines.size();
        int bestDistance = room + 1;
        for (; at != byTop.end() && lines[*at].core.top <= middle + room; ++at) {
            const PixelRect& core = lines[*at].core;
            const int distance = middle < core.top       ? core.top - middle
                                 : middle >= core.bottom ? middle - core.bottom + 1
                                                         : 0;
            if (distance <= room &&
                (distance < bestDistance || (distance == bestDistance && *at < best))) {
                bestDistance = distance;
                best = *at;
            }
        }
        if (best < lines.size()) {
            lines[best].line.bounds = lines[best].line.bounds.united(blob.bounds);
            lines[best].blobs.push_back(blob.bounds);
            lines[best].inkPixels.push_back(blob.pixels);
        }
    }
}

// Lines of two panels that overlap on the page (a button drawn over a row that is a
// panel of its own) cannot be read apart: the one rectangle would hold both. Every group
// of overlapping lines becomes the one of them with the most glyphs (of as many, the
// first), holding the others; merged lines may overlap further lines, so this repeats
// until none do.
void mergeOverlappingLines(std::vector<Building>& lines) {
    for (bool merged = true; merged;) {
        merged = false;
        std::vector<std::size_t> byTop(lines.size());
        for (std::size_t l = 0; l < lines.size(); ++l) {
            byTop[l] = l;
        }
        std::sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
            return lines[a].core.top < lines[b].core.top;
        });
        UnionFind groups;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            groups.make();
        }
        for (std::size_t i = 0; i < byTop.size(); ++i) {
            const Building& a = lines[byTop[i]];
            // Only lines starting above a's glyphs' bottom can overlap them.
            for (std::size_t j = i + 1;
                 j < byTop.size() && lines[byTop[j]].core.top < a.core.bottom; ++j) {
                const Building& b = lines[byTop[j]];
                const bool across = a.line.bounds.left < b.line.bounds.right &&
                                    b.line.bounds.left < a.line.bounds.right;
                if (across && overlapsVertically(a.core, b.core, 0.5)) {
                    groups.join(static_cast<std::int32_t>(byTop[i]),
                                static_cast<std::int32_t>(byTop[j]));
                    merged = true;
                }
            }
        }
        if (!merged) {
            return;
        }
        // The line each group keeps, by the group's root.
        std::vector<std::size_t> keeper(lines.size(), lines.size());
        for (std::size_t l = 0; l < lines.size(); ++l) {
            std::size_t& keep =
                keeper[static_cast<std::size_t>(groups.root(static_cast<std::int32_t>(l)))];
            if (keep == lines.size() || lines[l].blobs.size() > lines[keep].blobs.size()) {
                keep = l;
            }
        }
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::size_t keep =
                keeper[static_cast<std::size_t>(groups.root(static_cast<std::int32_t>(l)))];
            if (keep == l) {
                continue;
            }
            Building& into = lines[keep];
            Building& gone = lines[l];
            into.core = into.core.united(gone.core);
            into.line.bounds = into.line.bounds.united(gone.line.bounds);
            into.blobs.insert(into.blobs.end(), gone.blobs.begin(), gone.blobs.end());
            into.inkPixels.insert(into.inkPixels.end(), gone.inkPixels.begin(),
                                  gone.inkPixels.end());
            gone.blobs.clear();
        }
        std::vector<Building> kept;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (keeper[static_cast<std::size_t>(groups.root(static_cast<std::int32_t>(l)))] == l) {
                kept.push_back(std::move(lines[l]));
            }
        }
        lines = std::move(kept);
    }
}

}  // namespace

namespace {

// A glyph several times taller than the text around it (a large first letter) is kept
// when it stands right before a glyph of ordinary height on the same baseline: the word
// it starts. Frames and pictures stand beside nothing so.
std::vector<InkBlob> tallLetters(const std::vector<InkBlob>& tall, std::vector<InkBlob> ordinary,
                                 int text) {
    std::vector<InkBlob> kept;
    if (tall.empty()) {
        return kept;
    }
    std::sort(ordinary.begin(), ordinary.end(),
              [](const InkBlob& a, const InkBlob& b) { return a.bounds.left < b.bounds.left; });
    for (const auto& blob : tall) {
        const PixelRect& b = blob.bounds;
        // Letter-shaped: not much wider than tall, and not a filled block.
        const long long area = static_cast<long long>(b.width()) * b.height();
        if (b.width() > 3 * b.height() / 2 || b.height() > kLargestLetterTimes * text ||
            10LL * blob.pixels > 7 * area) {
            continue;
        }
        auto next = std::lower_bound(ordinary.begin(), ordinary.end(), b.right - text / 2,
                                     [](const InkBlob& o, int x) { return o.bounds.left < x; });
        for (; next != ordinary.end() && next->bounds.left <= b.right + text; ++next) {
            const PixelRect& o = next->bounds;
            if (2 * o.height() >= text && std::abs(o.bottom - b.bottom) <= text / 2) {
                kept.push_back(blob);
                break;
            }
        }
    }
    return kept;
}

// The bullet a line starts with, if any: a small filled round dot, about as wide as tall,
// in the middle of the letters' height, standing apart from what follows. The engine
// reads it as "*", "e" or nothing at all.
std::optional<PixelRect> bulletOf(const Building& line, int text) {
    if (line.blobs.size() < 2) {
        return std::nullopt;
    }
    std::size_t first = 0;
    std::size_t second = line.blobs.size();
    for (std::size_t k = 1; k < line.blobs.size(); ++k) {
        if (line.blobs[k].left < line.blobs[first].left) {
            second = first;
            first = k;
        } else if (second == line.blobs.size() || line.blobs[k].left < line.blobs[second].left) {
            second = k;
        }
    }
    const PixelRect& dot = line.blobs[first];
    const int w = dot.width();
    const int h = dot.height();
    const int middle = (dot.top + dot.bottom) / 2;
    const bool small = w >= 3 && h >= 3 && 5 * w <= 4 * text && 5 * h <= 4 * text;
    const bool round = std::abs(w - h) <= std::max(1, w / 4);
    const bool filled = 10 * line.inkPixels[first] >= 6 * w * h;
    const bool centred = middle < line.line.baseline && middle > line.line.baseline - text;
    const bool apart = line.blobs[second].left - dot.right >= std::max(2, w / 2);
    if (small && round && filled && centred && apart) {
        return dot;
    }
    return std::nullopt;
}

}  // namespace

Glyphs findGlyphs(const GreyImage& ink) {
    Glyphs glyphs;
    std::vector<InkBlob> blobs = connectedBlobs(ink);
    // Marks that are all smaller than a legible letter (dots, speckles, a fine pattern)
    // hold no text: nothing is left to read.
    const int text = medianHeight(blobs);
    if (text == 0) {
        return glyphs;
    }
    glyphs.textHeight = text;
    std::vector<InkBlob> tooTallBlobs;
    for (const auto& blob : blobs) {
        const int w = blob.bounds.width();
        const int h = blob.bounds.height();
        const bool horizontalRule = h <= 3 && w >= 3 * text;
        const bool verticalRule = w <= 3 && h >= 2 * text;
        // Frames, pictures and large shapes: far taller than the text around them. A
        // heading a few times the usual size is still text.
        const bool tooTall = h > 4 * text;
        // A long thin outline (a field's or a card's frame) has few pixels for its size.
        const bool frame = w > 4 * text && h > text && blob.pixels < (w + h) * 4;
        if (!horizontalRule && !verticalRule && !frame) {
            (tooTall ? tooTallBlobs : glyphs.blobs).push_back(blob);
        }
    }
    for (const auto& letter : tallLetters(tooTallBlobs, glyphs.blobs, text)) {
        glyphs.blobs.push_back(letter);
    }
    return glyphs;
}

std::vector<TextLine> findTextLines(const Glyphs& glyphs, const PanelLookup& panelAt) {
    const int text = glyphs.textHeight;
    // Blobs at least half the usual height set the lines; smaller ones (punctuation,
    // accents, the dots of an ellipsis) join the line they sit on afterwards.
    std::vector<InkBlob> tall;
    std::vector<InkBlob> small;
    for (const auto& blob : glyphs.blobs) {
        (2 * blob.bounds.height() >= text ? tall : small).push_back(blob);
    }
    std::sort(tall.begin(), tall.end(),
              [](const InkBlob& a, const InkBlob& b) { return a.bounds.top < b.bounds.top; });

    std::vector<Building> lines;
    const auto panelOf = [&](const InkBlob& blob) {
        return panelAt((blob.bounds.left + blob.bounds.right) / 2,
                       (blob.bounds.top + blob.bounds.bottom) / 2);
    };
    // The lines of each panel a later glyph may still join, oldest first. Glyphs come top
    // down, so a line whose glyphs end above the current glyph's top is finished: keeping
    // only the open ones makes this linear however many lines the picture holds.
    std::unordered_map<std::int32_t, std::vector<std::size_t>> open;
    for (const auto& blob : tall) {
        const std::int32_t panel = panelOf(blob);
        auto& candidates = open[panel];
        std::erase_if(candidates,
                      [&](std::size_t l) { return lines[l].core.bottom <= blob.bounds.top; });
        // The newest line of the panel that the glyph overlaps.
        const auto line = std::find_if(candidates.rbegin(), candidates.rend(), [&](std::size_t l) {
            return overlapsVertically(lines[l].core, blob.bounds, 0.5);
        });
        if (line == candidates.rend()) {
            candidates.push_back(lines.size());
            lines.push_back(Building{TextLine{blob.bounds, panel, {}, 0, {}},
                                     blob.bounds,
                                     {blob.bounds},
                                     {blob.pixels}});
            continue;
        }
        Building& joined = lines[*line];
        joined.core = joined.core.united(blob.bounds);
        joined.line.bounds = joined.line.bounds.united(blob.bounds);
        joined.blobs.push_back(blob.bounds);
        joined.inkPixels.push_back(blob.pixels);
    }
    attachSmallBlobs(lines, small, text, panelOf);
    mergeOverlappingLines(lines);
    std::vector<TextLine> out;
    out.reserve(lines.size());
    for (auto& l : lines) {
        l.line.baseline = baselineOf(l.blobs, text);
        l.line.bullet = bulletOf(l, text);
        l.line.pieces = piecesOf(std::move(l.blobs), text);
        out.push_back(std::move(l.line));
    }
    std::stable_sort(out.begin(), out.end(), [](const TextLine& a, const TextLine& b) {
        return a.bounds.top < b.bounds.top;
    });
    return out;
}

std::vector<PixelRect> underscoresOn(const GreyImage& ink, const TextLine& line, int textHeight) {
    std::vector<PixelRect> found;
    const int shortest = std::max(3, textHeight / 2);
    const int longest = 5 * textHeight / 2;  // an underline under a link is longer
    const auto inked = [&ink](int x, int y) {
        return ink.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width) +
                          static_cast<std::size_t>(x)] < kFaintInkLevel;
    };
    const int bottom = std::min(ink.height, line.bounds.bottom + 1);
    for (int y = std::max(0, line.baseline); y < bottom; ++y) {
        for (int x = line.bounds.left; x < line.bounds.right;) {
            if (!inked(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < line.bounds.right && inked(end, y)) {
                ++end;
            }
            const int length = end - x;
            if (length >= shortest && length <= longest &&
                (found.empty() || found.back().left != x)) {
                found.push_back(PixelRect{x, y, end, y + 1});
            }
            x = end;
        }
    }
    return found;
}

}  // namespace vk
