#include "shell/page_address.h"

#include <algorithm>

namespace vk {

bool isWindowLabel(std::string_view label) {
    return std::find(kWindowLabels.begin(), kWindowLabels.end(), label) != kWindowLabels.end();
}

std::string bundleUrl(std::string_view page) {
    return std::string(kBundleOrigin) + "/" + std::string(page);
}

bool isBundleUrl(std::string_view url) {
    // The origin must be followed by the path, so "app://localhost.evil" does not pass.
    return url.starts_with(kBundleOrigin) && url.size() > kBundleOrigin.size() &&
           url[kBundleOrigin.size()] == '/';
}

}  // namespace vk
