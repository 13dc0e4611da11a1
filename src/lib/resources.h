#pragma once
// Files compiled into the host: the application icons and the tray image.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vk {

struct ResourceFile {
    std::string_view name;  // e.g. "icons/tray.png"
    std::string_view bytes;
};

extern const ResourceFile kResourceFiles[];
extern const std::size_t kResourceFileCount;

std::optional<std::string_view> findResource(std::string_view name);

}  // namespace vk
