#pragma once
// Start at login on freedesktop desktops: an autostart entry named after the application
// identifier in the user's autostart folder ($XDG_CONFIG_HOME/autostart), whose Exec line
// starts this program without arguments, written and read with GLib's GKeyFile.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/folders.h"
#include "shell/launch_at_login.h"

namespace vk::gtk {

// The Exec value (as it stands in the file) that starts `program` with no arguments,
// quoted and escaped by the freedesktop desktop-entry rules. Nothing when the path
// cannot be carried by a desktop entry: empty, not UTF-8, or holding a control character
// other than tab, newline and carriage return.
std::optional<std::string> desktopExecValue(std::string_view program);

// The program an Exec value (as it stands in the file) starts, its escaping undone by the
// same rules. Nothing when the value is malformed.
std::optional<std::string> desktopExecProgram(std::string_view value);

class XdgAutostart final : public LaunchAtLogin {
  public:
    // The entry lives in `configHome`/autostart and starts `program`. An empty path stands
    // for one that could not be found; the operations that need it then fail.
    XdgAutostart(std::filesystem::path configHome, std::filesystem::path program);
    // For this process: the user's configuration folder by the XDG rules and the running
    // executable (/proc/self/exe).
    static XdgAutostart forThisProcess(const EnvLookup& env = processEnv);

    // Writes the entry anew, atomically: a reader sees the old entry or the new one.
    Result<void> enable() override;
    Result<void> disable() override;
    // True when the entry exists, is not hidden or switched off, and starts this program.
    Result<bool> isEnabled() override;

    std::filesystem::path entryPath() const;

  private:
    std::filesystem::path configHome_;
    std::filesystem::path program_;
};

}  // namespace vk::gtk
