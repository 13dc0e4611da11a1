#pragma once
// A coarse grid over a picture that lists, for each cell, the rectangles (by id) that
// reach into it. Finding the rectangles near a point or a small area then looks at a few
// cells instead of every rectangle, which keeps the steps that relate background areas to
// each other linear on pictures made of hundreds of thousands of small flat patches.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ocr/background_regions.h"

namespace vk {

class RectGrid {
  public:
    RectGrid(int width, int height, int cell = 64)
        : cell_(cell),
          columns_(std::max(1, (width + cell - 1) / cell)),
          rows_(std::max(1, (height + cell - 1) / cell)),
          cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

    // Lists `id` in every cell that `rect` reaches and `before` did not: a rectangle that
    // grew is added again with its old extent as `before`.
    void add(std::int32_t id, const PixelRect& rect, const PixelRect* before = nullptr) {
        const Span span = spanOf(rect);
        const Span old = before != nullptr ? spanOf(*before) : Span{};
        for (int row = span.top; row <= span.bottom; ++row) {
            for (int column = span.left; column <= span.right; ++column) {
                if (!old.holds(column, row)) {
                    cells_[index(column, row)].push_back(id);
                }
            }
        }
    }

    // Calls `visit(id)` for every id listed in the cells `rect` reaches, in the order they
    // were added within each cell. An id that reaches several of those cells comes once
    // per cell.
    template <class Visit>
    void forEachNear(const PixelRect& rect, Visit visit) const {
        const Span span = spanOf(rect);
        for (int row = span.top; row <= span.bottom; ++row) {
            for (int column = span.left; column <= span.right; ++column) {
                for (const std::int32_t id : cells_[index(column, row)]) {
                    visit(id);
                }
            }
        }
    }

    // The ids listed in the cell that holds the point (x, y), in the order they were added.
    const std::vector<std::int32_t>& at(int x, int y) const {
        return cells_[index(std::clamp(x / cell_, 0, columns_ - 1),
                            std::clamp(y / cell_, 0, rows_ - 1))];
    }

  private:
    // Inclusive cell ranges; the default holds no cell.
    struct Span {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
        bool holds(int column, int row) const {
            return column >= left && column <= right && row >= top && row <= bottom;
        }
    };

    // The cells a rectangle reaches, cut at the picture's edges. Right and bottom are
    // exclusive, so a rectangle ending on a cell boundary does not reach the next cell.
    Span spanOf(const PixelRect& rect) const {
        if (rect.right <= rect.left || rect.bottom <= rect.top) {
            return {};
        }
        const auto column = [this](int x) { return std::clamp(x / cell_, 0, columns_ - 1); };
        const auto row = [this](int y) { return std::clamp(y / cell_, 0, rows_ - 1); };
        return {column(std::max(rect.left, 0)), row(std::max(rect.top, 0)),
                column(std::max(rect.right - 1, 0)), row(std::max(rect.bottom - 1, 0))};
    }

    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    int cell_;
    int columns_;
    int rows_;
    std::vector<std::vector<std::int32_t>> cells_;
};

}  // namespace vk
