/*
 * Tells which window labels and page addresses belong to the program, by comparing text only.
 */
#include "shell/page_address.h"

#include <algorithm>
#include <string>

namespace vk {

bool isWindowLabel(std::string_view label) {
    if (std::find(kWindowLabels.begin(), kWindowLabels.end(), label) != kWindowLabels.end()) {
        return true;
    }
    constexpr std::string_view overlay = "overlay";
    // The bare name "overlay" was accepted by the list above, so a number must follow here. Two
    // digits at most keep std::stoi far from overflow.
    if (!label.starts_with(overlay) || label.size() > overlay.size() + 2) {
        return false;
    }
    const std::string_view digits = label.substr(overlay.size());
    // No leading zero, so each overlay has one spelling: "overlay2" passes, "overlay02" does not.
    if (digits.empty() || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int number = std::stoi(std::string(digits));
    return number >= 2 && number <= kMaxOverlays;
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
