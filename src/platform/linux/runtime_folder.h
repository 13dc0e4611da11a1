#pragma once
// A runtime folder of our own for sessions that have none (XDG_RUNTIME_DIR unset, as under
// a bare X server or a service manager without a login session). GLib then falls back to
// the user's cache folder, and WebKit's web-process sandbox leaves an instance folder
// (.flatpak/webkit-*) there for every web process it starts, one more per window opened.
// The private folder gives those a home that goes away with the process.
#include <filesystem>
#include <optional>

namespace vk::gtk {

class PrivateRuntimeFolder {
  public:
    // Creates a fresh folder (mode 0700) in the temporary folder and points XDG_RUNTIME_DIR
    // at it, when the variable is unset or empty; otherwise the session's folder is kept and
    // nothing is made. Call before the toolkit or any thread starts.
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder() { remove(); }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // Deletes the folder with everything in it; later calls do nothing.
    void remove();
    // The folder made, if one was.
    const std::optional<std::filesystem::path>& path() const { return path_; }

  private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace vk::gtk
