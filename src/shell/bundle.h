#pragma once
// The user-interface bundle compiled into the executable.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace vk {

struct BundleFile {
    std::string_view path;  // relative to the bundle root, e.g. "assets/main.js"
    std::string_view mimeType;
    std::string_view bytes;
};

using BundleLookup = std::function<std::optional<BundleFile>(std::string_view path)>;

// The bundle built from ui/ at compile time.
std::optional<BundleFile> findEmbeddedFile(std::string_view path);

}  // namespace vk
