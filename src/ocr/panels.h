#pragma once
// Panels: the parts of a screen that are read one after another, such as a sidebar, a
// page, a toolbar or a status bar. A large background region is a panel of its own; a
// small one inside another (a button, a badge, a table row or cell) belongs to the
// panel around it, so that a row of cells or buttons reads as one line.
#include <cstdint>
#include <vector>

#include "ocr/background_regions.h"

namespace vk {

class PanelMap {
  public:
    // `textHeight` is a typical word height in pixels: a region at least three times as
    // tall holds several lines and stands alone.
    PanelMap(const BackgroundMap& map, int textHeight);

    std::int32_t panelAt(int x, int y) const;

    // The horizontal run of `panel` along row `y` that holds columns [left, right), as far
    // as the panel reaches without crossing another one.
    struct Run {
        int left = 0;
        int right = 0;
    };
    Run runAround(std::int32_t panel, int y, int left, int right) const;

  private:
    const BackgroundMap& map_;
    std::vector<std::int32_t> panelOfRegion_;
};

}  // namespace vk
