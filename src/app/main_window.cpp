#include "app/main_window.h"

#include "app/window_catalogue.h"

namespace vk {

Result<void> openMain(WindowSystem& windows, EventHub& events, const std::string& route) {
    const std::string label = "main";
    if (!windows.exists(label)) {
        return windows.create(mainWindow(route));
    }
    for (auto step : {&WindowSystem::show, &WindowSystem::unminimize, &WindowSystem::focus}) {
        if (auto done = (windows.*step)(label); !done) {
            return done;
        }
    }
    events.emitTo(label, "navigate", route);
    return {};
}

void showErrorInMain(WindowSystem& windows, EventHub& events, std::string_view message) {
    (void)openMain(windows, events, "timeline?error=" + percentEncode(message));
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace vk
