#pragma once
// Union-find over the provisional labels of a two-pass connected-component labelling.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vk {

class UnionFind {
  public:
    std::int32_t make() {
        parent_.push_back(static_cast<std::int32_t>(parent_.size()));
        return parent_.back();
    }
    std::int32_t root(std::int32_t a) {
        while (parent_[at(a)] != a) {
            a = parent_[at(a)] = parent_[at(parent_[at(a)])];
        }
        return a;
    }
    // Joins two sets; the smaller label becomes the root.
    std::int32_t join(std::int32_t a, std::int32_t b) {
        a = root(a);
        b = root(b);
        if (a != b) {
            parent_[at(std::max(a, b))] = std::min(a, b);
        }
        return std::min(a, b);
    }
    std::size_t size() const { return parent_.size(); }

  private:
    static std::size_t at(std::int32_t a) { return static_cast<std::size_t>(a); }
    std::vector<std::int32_t> parent_;
};

}  // namespace vk
