#include "ocr/background_regions.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "ocr/rect_grid.h"
#include "ocr/union_find.h"

namespace vk {
namespace {

// A flat area is a background only where it is at least this wide in both directions:
// the inside of a thick glyph stroke is flat too, but narrower.
constexpr int kDeepWindow = 5;
constexpr int kFairlyDeepWindow = 3;
// How far, per channel, a pixel may be from an exact mix of two backgrounds and still be
// taken for one.
constexpr double kBlendTolerance = 8;
// Blended edge pixels touch the flat area they edge: a smoothed edge is one pixel wide.
// Any farther, and the pixels of light text close to the edge of a badge (the tail of a
// "g" a pixel above its bottom) would pass for the edge too.
constexpr int kBlendReach = 1;
// A region this many pixels tall or wide at most may be the stroke of a large glyph.
constexpr int kLargestStroke = 256;
// A stroke's pixels unlike it touch another region at least this often, in tenths.
constexpr int kStrokeEdgeTenths = 8;
// A stroke covers at most this share of its bounds, in hundredths.
constexpr int kStrokeAreaHundredths = 75;

std::vector<Rgb> composeOverWhite(const Image& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    std::vector<Rgb> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* px = &image.rgba[i * Image::kChannels];
        const unsigned alpha = px[3];
        const auto over = [alpha](unsigned channel) {
            return static_cast<std::uint8_t>((channel * alpha + 255u * (255u - alpha) + 127u) /
                                             255u);
        };
        pixels[i] = Rgb{over(px[0]), over(px[1]), over(px[2])};
    }
    return pixels;
}

// Flat pixels: like every one of their four neighbours.
std::vector<std::uint8_t> flatPixels(const BackgroundMap& map) {
    const int w = map.width;
    const int h = map.height;
    std::vector<std::uint8_t> flat(map.pixels.size(), 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            if (x + 1 < w && colourDistance(map.pixels[i], map.pixels[i + 1]) > kFlatTolerance) {
                flat[i] = flat[i + 1] = 0;
            }
            const std::size_t below = i + static_cast<std::size_t>(w);
            if (y + 1 < h && colourDistance(map.pixels[i], map.pixels[below]) > kFlatTolerance) {
                flat[i] = flat[below] = 0;
            }
        }
    }
    return flat;
}

// Pixels whose whole window (cut at the picture's edges) is flat: a box erosion done as
// a pass along rows and then one down the columns. Both passes walk the picture row by
// row, keeping running counts, so each pixel is read a fixed number of times in memory
// order.
std::vector<std::uint8_t> deepPixels(const BackgroundMap& map, int r,
                                     const std::vector<std::uint8_t>& flat) {
    const int w = map.width;
    const int h = map.height;
    // The number of positions in the window [i - r, i + r] of a line of `length`.
    const auto window = [r](int i, int length) {
        return std::min(length - 1, i + r) - std::max(0, i - r) + 1;
    };
    // Along each row: a pixel passes when every pixel within r of it in the row passes.
    std::vector<std::uint8_t> rows(flat.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = &flat[map.index(0, y)];
        std::uint8_t* out = &rows[map.index(0, y)];
        int passing = 0;  // in the window [x - r, x + r], cut at the ends
        for (int x = 0; x < std::min(r, w); ++x) {
            passing += in[x];
        }
        for (int x = 0; x < w; ++x) {
            if (x + r < w) {
                passing += in[x + r];
            }
            if (x - r - 1 >= 0) {
                passing -= in[x - r - 1];
            }
            out[x] = passing == window(x, w) ? 1 : 0;
        }
    }
    // Down the columns, with one running count per column.
    std::vector<std::uint8_t> deep(flat.size());
    std::vector<int> passing(static_cast<std::size_t>(w), 0);
    const auto add = [&](int y, int sign) {
        const std::uint8_t* row = &rows[map.index(0, y)];
        for (int x = 0; x < w; ++x) {
            passing[static_cast<std::size_t>(x)] += sign * row[x];
        }
    };
    for (int y = 0; y < std::min(r, h); ++y) {
        add(y, 1);
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            add(y + r, 1);
        }
        if (y - r - 1 >= 0) {
            add(y - r - 1, -1);
        }
        const int full = window(y, h);
        std::uint8_t* out = &deep[map.index(0, y)];
        for (int x = 0; x < w; ++x) {
            out[x] = passing[static_cast<std::size_t>(x)] == full ? 1 : 0;
        }
    }
    return deep;
}

// Labels the four-connected flat areas that hold a deep pixel as background regions in
// map.regionOf; every other pixel is left at -1.
void labelBackgrounds(BackgroundMap& map, const std::vector<std::uint8_t>& flat) {
    const std::vector<std::uint8_t> deep = deepPixels(map, kDeepWindow / 2, flat);
    const std::vector<std::uint8_t> fairlyDeep = deepPixels(map, kFairlyDeepWindow / 2, flat);
    const int w = map.width;
    const int h = map.height;
    auto& label = map.regionOf;
    label.assign(flat.size(), -1);
    UnionFind labels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            if (!flat[i]) {
                continue;
            }
            const std::int32_t left = x > 0 && flat[i - 1] ? label[i - 1] : -1;
            const std::int32_t up = y > 0 && flat[i - static_cast<std::size_t>(w)]
                                        ? label[i - static_cast<std::size_t>(w)]
                                        : -1;
            if (left >= 0 && up >= 0) {
                label[i] = labels.join(left, up);
            } else if (left >= 0 || up >= 0) {
                label[i] = std::max(left, up);
            } else {
                label[i] = labels.make();
            }
        }
    }
    // Which provisional areas hold a deep pixel, and their bounds, gathered at their roots.
    std::vector<std::uint8_t> hasDeep(labels.size(), 0);
    std::vector<std::uint8_t> hasFairlyDeep(labels.size(), 0);
    std::vector<PixelRect> bounds(labels.size(), PixelRect{w, h, 0, 0});
    std::vector<std::int64_t> flatCount(labels.size(), 0);
    std::vector<Rgb> colour(labels.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            if (label[i] < 0) {
                continue;
            }
            const auto root = static_cast<std::size_t>(labels.root(label[i]));
            label[i] = static_cast<std::int32_t>(root);
            hasDeep[root] = static_cast<std::uint8_t>(hasDeep[root] | deep[i]);
            hasFairlyDeep[root] = static_cast<std::uint8_t>(hasFairlyDeep[root] | fairlyDeep[i]);
            ++flatCount[root];
            colour[root] = map.pixels[i];
            PixelRect& b = bounds[root];
            b = b.united(PixelRect{x, y, x + 1, y + 1});
        }
    }
    std::vector<std::int32_t> regionOfRoot(labels.size(), -1);
    std::vector<Rgb> regionColour;
    for (std::size_t root = 0; root < labels.size(); ++root) {
        if (hasDeep[root]) {
            regionOfRoot[root] = static_cast<std::int32_t>(map.regions.size());
            map.regions.push_back(BackgroundRegion{bounds[root], 1});
            regionColour.push_back(colour[root]);
        }
    }
    // The padding of a small badge is cut in two by its text, and each half may be too
    // narrow to count alone: a fairly wide flat area counts when a background of its
    // colour lies right beside it. The inside of a glyph stroke is narrower still.
    // The first deep region (in the order they were found) near the area and of its
    // colour takes it in; the grid keeps the search to the regions around the area.
    const std::size_t deepRegions = map.regions.size();
    RectGrid nearby(w, h);
    for (std::size_t r = 0; r < deepRegions; ++r) {
        nearby.add(static_cast<std::int32_t>(r), map.regions[r].bounds);
    }
    for (std::size_t root = 0; root < labels.size(); ++root) {
        if (hasDeep[root] || !hasFairlyDeep[root]) {
            continue;
        }
        const PixelRect& b = bounds[root];
        // A badge's padding joined above and below its text: long and flat, where a
        // glyph's stroke is tall and narrow or short.
        // A pill or a switch with little padding: the flat area wraps around its text or
        // knob, and it is wide, tall enough for a line of text and mostly flat. A thick
        // stroke of a large glyph is narrower, or thinner, or leaves most of its bounds
        // to the paper.
        const long long boundsArea = static_cast<long long>(b.width()) * b.height();
        const bool wrapsText = b.width() >= 2 * b.height() && b.height() >= 2 * kDeepWindow &&
                               10 * flatCount[root] >= 3 * boundsArea;
        if ((b.width() >= 3 * b.height() && b.height() >= kDeepWindow) || wrapsText) {
            regionOfRoot[root] = static_cast<std::int32_t>(map.regions.size());
            map.regions.push_back(BackgroundRegion{b, 1});
            continue;
        }
        const int reach = b.height();
        const PixelRect near{b.left - reach, b.top - reach, b.right + reach, b.bottom + reach};
        auto first = static_cast<std::int32_t>(deepRegions);
        nearby.forEachNear(near, [&](std::int32_t r) {
            if (r >= first) {
                return;
            }
            const PixelRect& other = map.regions[static_cast<std::size_t>(r)].bounds;
            const bool touches = other.left < near.right && near.left < other.right &&
                                 other.top < near.bottom && near.top < other.bottom;
            if (touches &&
                colourDistance(colour[root], regionColour[static_cast<std::size_t>(r)]) <=
                    kFlatTolerance) {
                first = r;
            }
        });
        if (first < static_cast<std::int32_t>(deepRegions)) {
            regionOfRoot[root] = first;
            PixelRect& grown = map.regions[static_cast<std::size_t>(first)].bounds;
            const PixelRect before = grown;
            grown = grown.united(b);
            nearby.add(first, grown, &before);
        }
    }
    for (auto& l : label) {
        if (l >= 0) {
            l = regionOfRoot[static_cast<std::size_t>(l)];
        }
    }
}

// The index of a pixel that shows region `r`'s own colour: the middle of its first row
// run of flat colour, searched from its bounds' top.
std::size_t colourSample(const BackgroundMap& map, std::int32_t r) {
    const PixelRect& b = map.regions[static_cast<std::size_t>(r)].bounds;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            const std::size_t i = map.index(x, y);
            if (map.regionOf[i] == r &&
                colourDistance(map.pixels[i], map.backgroundOf[i]) <= kFlatTolerance) {
                return i;
            }
        }
    }
    return map.index(b.left, b.top);
}

// Whether `p` is a mix of colours `a` and `b`: near the straight line between them.
bool isBlend(Rgb p, Rgb a, Rgb b) {
    const int d[3] = {b.r - a.r, b.g - a.g, b.b - a.b};
    const int v[3] = {p.r - a.r, p.g - a.g, p.b - a.b};
    const int length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (length == 0) {
        return false;
    }
    const double t =
        std::clamp(static_cast<double>(v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / length, 0.0, 1.0);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(v[c] - t * d[c]) > kBlendTolerance) {
            return false;
        }
    }
    return true;
}

// The smoothed edge of a rounded button or badge mixes its colour with the colour around
// it. Those pixels are neither background would claim, so they would turn into faint
// arcs of ink that the engine reads as brackets and quotes; a pixel that is a mix of its
// own background and another one next to it is background too.
void keepBlendsAsBackground(BackgroundMap& map) {
    const int w = map.width;
    const int h = map.height;
    std::vector<std::size_t> blends;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            const Rgb own = map.backgroundOf[i];
            if (colourDistance(map.pixels[i], own) <= kFlatTolerance) {
                continue;
            }
            bool blend = false;
            for (int dy = -kBlendReach; dy <= kBlendReach && !blend; ++dy) {
                for (int dx = -kBlendReach; dx <= kBlendReach && !blend; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        continue;
                    }
                    const std::size_t n = map.index(nx, ny);
                    blend = map.regionOf[n] != map.regionOf[i] &&
                            isBlend(map.pixels[i], own, map.backgroundOf[n]);
                }
            }
            if (blend) {
                blends.push_back(i);
            }
        }
    }
    for (const std::size_t i : blends) {
        map.backgroundOf[i] = map.pixels[i];
    }
}

// The thick stroke of a large glyph (a big pale first letter, a bold heading) is flat
// and wide enough to pass for a background, and then only its smoothed edge would turn
// into ink. A background carries something drawn on it: pixels unlike it away from its
// edge (the text of a badge). A region no larger than a large glyph whose pixels unlike
// it nearly all touch another region carries nothing but its edge: it is a stroke, and
// it becomes ink on the region it borders most.
void mergeStrokes(BackgroundMap& map) {
    const int w = map.width;
    const int h = map.height;
    const std::size_t n = map.regions.size();
    std::vector<std::int64_t> size(n, 0);
    std::vector<std::int64_t> unlike(n, 0);
    std::vector<std::int64_t> atEdge(n, 0);
    // Per region, the region it borders most, counted over its pixels unlike it.
    std::vector<std::unordered_map<std::int32_t, std::int64_t>> borders(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            const auto r = static_cast<std::size_t>(map.regionOf[i]);
            const PixelRect& b = map.regions[r].bounds;
            ++size[r];
            if (b.height() > kLargestStroke || b.width() > kLargestStroke ||
                colourDistance(map.pixels[i], map.backgroundOf[i]) <= kFlatTolerance) {
                continue;
            }
            ++unlike[r];
            std::int32_t other = -1;
            if (x > 0 && map.regionOf[i - 1] != map.regionOf[i]) {
                other = map.regionOf[i - 1];
            } else if (x + 1 < w && map.regionOf[i + 1] != map.regionOf[i]) {
                other = map.regionOf[i + 1];
            } else if (y > 0 && map.regionOf[i - static_cast<std::size_t>(w)] != map.regionOf[i]) {
                other = map.regionOf[i - static_cast<std::size_t>(w)];
            } else if (y + 1 < h &&
                       map.regionOf[i + static_cast<std::size_t>(w)] != map.regionOf[i]) {
                other = map.regionOf[i + static_cast<std::size_t>(w)];
            }
            if (other >= 0) {
                ++atEdge[r];
                ++borders[r][other];
            }
        }
    }
    std::vector<std::int32_t> into(n, -1);
    for (std::size_t r = 0; r < n; ++r) {
        const PixelRect& b = map.regions[r].bounds;
        const auto area = static_cast<std::int64_t>(b.width()) * b.height();
        // A stroke leaves much of its bounds to what lies around and inside it; a switch's
        // track or a plain badge fills its bounds.
        if (unlike[r] == 0 || 10 * atEdge[r] < kStrokeEdgeTenths * unlike[r] ||
            100 * size[r] > kStrokeAreaHundredths * area) {
            continue;
        }
        std::int64_t most = 0;
        for (const auto& [other, shared] : borders[r]) {
            // Only into a region around it: the page a letter is drawn on.
            if (shared > most &&
                map.regions[static_cast<std::size_t>(other)].bounds.strictlyContains(b)) {
                most = shared;
                into[r] = other;
            }
        }
        // The holes of a letter show the page it is drawn on; a switch's knob does not.
        if (into[r] >= 0) {
            const Rgb paper = map.pixels[colourSample(map, into[r])];
            for (const auto& [other, shared] : borders[r]) {
                const auto o = static_cast<std::size_t>(other);
                if (b.strictlyContains(map.regions[o].bounds) &&
                    colourDistance(map.pixels[colourSample(map, other)], paper) > kFlatTolerance) {
                    into[r] = -1;
                    break;
                }
            }
        }
    }
    // A stroke next to a stroke merges into what the other merges into, never into itself.
    for (std::size_t r = 0; r < n; ++r) {
        if (into[r] >= 0 && into[static_cast<std::size_t>(into[r])] >= 0) {
            into[r] = -1;
        }
    }
    std::vector<Rgb> colour(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (into[r] >= 0) {
            colour[r] = map.pixels[colourSample(map, into[r])];
        }
    }
    for (std::size_t i = 0; i < map.regionOf.size(); ++i) {
        const auto r = static_cast<std::size_t>(map.regionOf[i]);
        if (into[r] < 0) {
            continue;
        }
        map.regionOf[i] = into[r];
        map.backgroundOf[i] = colour[r];
    }
}

}  // namespace

int colourDistance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

BackgroundMap mapBackgrounds(const Image& image) {
    BackgroundMap map;
    map.width = static_cast<int>(image.width);
    map.height = static_cast<int>(image.height);
    map.pixels = composeOverWhite(image);
    const std::size_t count = map.pixels.size();
    const std::vector<std::uint8_t> flat = flatPixels(map);
    labelBackgrounds(map, flat);
    map.backgroundOf = map.pixels;

    if (map.regions.empty()) {
        map.regions.push_back(BackgroundRegion{{0, 0, map.width, map.height}, 1});
        std::fill(map.regionOf.begin(), map.regionOf.end(), 0);
        std::fill(map.backgroundOf.begin(), map.backgroundOf.end(), Rgb{255, 255, 255});
    }

    const int w = map.width;
    const int h = map.height;
    // Every other pixel takes the nearest background, breadth first from the pixels next
    // to one. The edge pixels of a flat area are not flat themselves (their other side
    // differs) but belong to it, and so do pixels of a gradient that carries on: a pixel
    // that matches the background it is reached from keeps its own colour. Without this
    // the seam between two panels would turn into ink.
    std::vector<std::int32_t> queue;
    const auto reach = [&](std::size_t at, std::size_t from) {
        if (map.regionOf[at] != -1) {
            return;
        }
        map.regionOf[at] = map.regionOf[from];
        if (colourDistance(map.pixels[at], map.backgroundOf[from]) > kFlatTolerance) {
            map.backgroundOf[at] = map.backgroundOf[from];
        }
        queue.push_back(static_cast<std::int32_t>(at));
    };
    const auto reachNeighbours = [&](std::size_t i, int x, int y) {
        const auto row = static_cast<std::size_t>(w);
        if (x > 0)
            reach(i - 1, i);
        if (x + 1 < w)
            reach(i + 1, i);
        if (y > 0)
            reach(i - row, i);
        if (y + 1 < h)
            reach(i + row, i);
    };
    // First the edge pixels that match a flat neighbour, so they are not claimed by the
    // background on their other side, and from them every pixel of the same colour that
    // they touch: the strip of a badge between its text and its edge is a pixel or two
    // high, none of it flat, and it belongs to the badge, not to the page beyond its edge.
    // Each adopted pixel is measured against the flat pixel the spread started from, not
    // against its neighbour: step by step, a spread from neighbour to neighbour would creep
    // along the smoothed edge of a letter into the letter itself (the faint stem of an "l"
    // on a tinted banner).
    std::vector<Rgb> anchor(count);
    const auto adoptFrom = [&](std::size_t i, int x, int y) {
        const auto row = static_cast<std::size_t>(w);
        const auto adopt = [&](std::size_t n) {
            if (map.regionOf[n] == -1 &&
                colourDistance(map.pixels[n], anchor[i]) <= kFlatTolerance) {
                map.regionOf[n] = map.regionOf[i];
                anchor[n] = anchor[i];
                queue.push_back(static_cast<std::int32_t>(n));
            }
        };
        if (x > 0)
            adopt(i - 1);
        if (x + 1 < w)
            adopt(i + 1);
        if (y > 0)
            adopt(i - row);
        if (y + 1 < h)
            adopt(i + row);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            if (map.regionOf[i] >= 0 && flat[i]) {
                anchor[i] = map.pixels[i];
                adoptFrom(i, x, y);
            }
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const auto i = static_cast<std::size_t>(queue[head]);
        adoptFrom(i, static_cast<int>(i % static_cast<std::size_t>(w)),
                  static_cast<int>(i / static_cast<std::size_t>(w)));
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = map.index(x, y);
            if (map.regionOf[i] >= 0 && flat[i]) {
                reachNeighbours(i, x, y);
            }
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const auto i = static_cast<std::size_t>(queue[head]);
        reachNeighbours(i, static_cast<int>(i % static_cast<std::size_t>(w)),
                        static_cast<int>(i / static_cast<std::size_t>(w)));
    }

    // Strokes first: the smoothed edge of a stroke is what tells it from a background,
    // and it would be taken for a blend of two backgrounds next.
    mergeStrokes(map);
    keepBlendsAsBackground(map);
    for (std::size_t i = 0; i < count; ++i) {
        auto& region = map.regions[static_cast<std::size_t>(map.regionOf[i])];
        const int distance = colourDistance(map.pixels[i], map.backgroundOf[i]);
        region.contrast = static_cast<std::uint8_t>(std::max<int>(region.contrast, distance));
    }
    return map;
}

}  // namespace vk
