#pragma once
// The host's JSON value and its text form.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Compact JSON text. Strings that are not valid UTF-8 (recognised text, a file name in a
// foreign encoding) have each bad sequence replaced with U+FFFD instead of throwing.
inline std::string dumpJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vk
