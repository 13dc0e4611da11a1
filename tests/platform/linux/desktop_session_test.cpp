// Telling a Wayland session from an X11 one by the variables the session sets.
#include "platform/linux/desktop_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vk::gtk {
namespace {

TEST(DesktopSession, WaylandIsToldByEitherVariable) {
    struct Case {
        std::map<std::string, std::string> env;
        bool wayland;
    };
    // Either variable is enough: a "tty" session type still counts as Wayland when WAYLAND_DISPLAY
    // has a value. An empty WAYLAND_DISPLAY counts as unset, and an empty environment is not
    // Wayland.
    const Case cases[] = {
        {{}, false},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", ""}}, false},
        {{{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true},
    };
    for (const auto& c : cases) {
        // Stands in for the process environment, so the cases do not depend on the session running
        // the tests. A missing name gives no value, distinct from an empty one.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            return found == c.env.end() ? std::nullopt : std::optional(found->second);
        };
        std::string shown;
        for (const auto& [name, value] : c.env)
            shown += name + "=" + value + " ";
        EXPECT_EQ(isWaylandSession(lookup), c.wayland) << shown;
    }
}

}  // namespace
}  // namespace vk::gtk
