#pragma once
// Files compiled into the host: the application icons, the tray image and the model
// manifest.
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
