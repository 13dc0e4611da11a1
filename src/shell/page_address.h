#pragma once
// Addresses of the embedded bundle and the labels of the windows that may use it.
#include <array>
#include <string>
#include <string_view>

namespace vk {

inline constexpr const char* kAppScheme = "app";
inline constexpr std::string_view kBundleOrigin = "app://localhost";
// Raw-byte commands are sent as POST requests to this path followed by the name.
inline constexpr std::string_view kCommandPath = "/__command/";

// "reader" is the hidden page of `vellumkite read`, which exists only in such a run.
inline constexpr std::array<std::string_view, 7> kWindowLabels = {
    "collect", "documents", "engine", "main", "overlay", "panel", "reader"};

// Where every display is frozen at once, each display beyond the first has an overlay of its
// own: "overlay2" to "overlay16".
inline constexpr int kMaxOverlays = 16;

bool isWindowLabel(std::string_view label);

// "index.html#/engine" -> "app://localhost/index.html#/engine"
std::string bundleUrl(std::string_view page);

// True for addresses inside the bundle (the only place pages may navigate to).
bool isBundleUrl(std::string_view url);

}  // namespace vk
