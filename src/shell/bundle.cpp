#include "shell/bundle.h"

#include <algorithm>

namespace vk {

// Generated at build time from the UI's production build, sorted by path.
extern const BundleFile kBundleFiles[];
extern const std::size_t kBundleFileCount;

std::optional<BundleFile> findEmbeddedFile(std::string_view path) {
    const BundleFile* begin = kBundleFiles;
    const BundleFile* end = kBundleFiles + kBundleFileCount;
    const auto it = std::lower_bound(
        begin, end, path, [](const BundleFile& file, std::string_view p) { return file.path < p; });
    if (it != end && it->path == path) {
        return *it;
    }
    return std::nullopt;
}

}  // namespace vk
