#pragma once
// A decoded picture in memory: 8-bit RGBA, rows top to bottom, no padding between rows.
#include <cstddef>
#include <cstdint>

#include "base/json.h"

namespace vk {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;  // width * height * 4 bytes

    static constexpr std::size_t kChannels = 4;
    std::size_t stride() const { return std::size_t{width} * kChannels; }
};

}  // namespace vk
