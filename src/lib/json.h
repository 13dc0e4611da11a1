#pragma once
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

}  // namespace vk
