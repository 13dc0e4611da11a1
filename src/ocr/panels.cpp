#include "ocr/panels.h"

#include <algorithm>
#include <limits>

#include "ocr/rect_grid.h"

namespace vk {
namespace {

constexpr int kLinesInAPanel = 5;

long long area(const PixelRect& r) {
    return static_cast<long long>(r.width()) * r.height();
}

}  // namespace

PanelMap::PanelMap(const BackgroundMap& map, int textHeight) : map_(map) {
    const auto& regions = map.regions;
    const int panelHeight = kLinesInAPanel * std::max(textHeight, 1);
    const auto isLarge = [&](std::size_t i) { return regions[i].bounds.height() >= panelHeight; };
    // Each large region is listed in the grid cells its bounds reach: one that holds a
    // small region holds that region's middle, so only the large regions listed in the
    // middle's cell need a look, however many flat patches the picture has.
    RectGrid largeRegions(map.width, map.height);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (isLarge(i)) {
            largeRegions.add(static_cast<std::int32_t>(i), regions[i].bounds);
        }
    }
    // The smallest large region whose bounds hold region i without touching; of several
    // as small, the first found.
    const auto smallestLargeAround = [&](std::size_t i) {
        const PixelRect& inner = regions[i].bounds;
        std::int32_t found = -1;
        long long best = std::numeric_limits<long long>::max();
        for (const std::int32_t j :
             largeRegions.at((inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2)) {
            const auto& outer = regions[static_cast<std::size_t>(j)].bounds;
            if (static_cast<std::size_t>(j) != i && outer.strictlyContains(inner) &&
                area(outer) < best) {
                best = area(outer);
                found = j;
            }
        }
        return found;
    };
    // A small region inside no large one (a search field in a toolbar) belongs to the
    // region right around it, found by looking just outside its four edges.
    const auto around = [&](std::size_t i) {
        const PixelRect& b = regions[i].bounds;
        constexpr int kReach = 3;
        const int midX = (b.left + b.right) / 2;
        const int midY = (b.top + b.bottom) / 2;
        std::int32_t found = -1;
        for (const auto& [x, y] :
             {std::pair{b.left - kReach, midY}, std::pair{b.right + kReach - 1, midY},
              std::pair{midX, b.top - kReach}, std::pair{midX, b.bottom + kReach - 1}}) {
            if (x < 0 || y < 0 || x >= map.width || y >= map.height) {
                continue;
            }
            const std::int32_t r = map.regionOf[map.index(x, y)];
            const auto& outer = regions[static_cast<std::size_t>(r)].bounds;
            if (static_cast<std::size_t>(r) != i && outer.strictlyContains(b) &&
                (found == -1 ||
                 area(outer) < area(regions[static_cast<std::size_t>(found)].bounds))) {
                found = r;
            }
        }
        return found;
    };
    // Larger regions first, so that a region's surroundings are settled before it.
    std::vector<std::size_t> bySize(regions.size());
    for (std::size_t i = 0; i < bySize.size(); ++i) {
        bySize[i] = i;
    }
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
        return area(regions[a].bounds) > area(regions[b].bounds);
    });
    panelOfRegion_.assign(regions.size(), -1);
    for (const std::size_t i : bySize) {
        std::int32_t panel = static_cast<std::int32_t>(i);
        if (!isLarge(i)) {
            if (const std::int32_t large = smallestLargeAround(i); large != -1) {
                panel = large;
            } else if (const std::int32_t outer = around(i); outer != -1) {
                panel = panelOfRegion_[static_cast<std::size_t>(outer)];
            }
        }
        panelOfRegion_[i] = panel;
    }
}

std::int32_t PanelMap::panelAt(int x, int y) const {
    x = std::clamp(x, 0, map_.width - 1);
    y = std::clamp(y, 0, map_.height - 1);
    return panelOfRegion_[static_cast<std::size_t>(map_.regionOf[map_.index(x, y)])];
}

PanelMap::Run PanelMap::runAround(std::int32_t panel, int y, int left, int right) const {
    Run run{std::clamp(left, 0, map_.width), std::clamp(right, 0, map_.width)};
    while (run.left > 0 && panelAt(run.left - 1, y) == panel) {
        --run.left;
    }
    while (run.right < map_.width && panelAt(run.right, y) == panel) {
        ++run.right;
    }
    return run;
}

}  // namespace vk
