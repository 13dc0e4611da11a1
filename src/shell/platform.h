#pragma once
// Everything the host needs from the desktop it runs on. One backend per system
// (src/platform/linux today); nothing else includes a toolkit or window-system header.
#include <filesystem>
#include <memory>

#include "base/result.h"
#include "shell/clipboard.h"
#include "shell/desktop_screenshot.h"
#include "shell/displays.h"
#include "shell/executor.h"
#include "shell/file_drops.h"
#include "shell/global_shortcuts.h"
#include "shell/launch_at_login.h"
#include "shell/picture_decoder.h"
#include "shell/screen_capture.h"
#include "shell/tray.h"
#include "shell/url_opener.h"
#include "shell/window_system.h"

namespace vk {

class Bridge;

class Platform : public Executor {
  public:
    virtual WindowSystem& windows() = 0;
    virtual Tray& tray() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual const Displays& displays() const = 0;
    virtual const ScreenCapture& screen() const = 0;
    // Where programs may not read the screen themselves (a Wayland session), the desktop's
    // screenshot service, which pictures every display at once; none where screen() reads
    // the display under the pointer.
    virtual DesktopScreenshot* desktopScreenshot() { return nullptr; }
    virtual GlobalShortcuts& shortcuts() = 0;
    virtual UrlOpener& urlOpener() = 0;
    virtual LaunchAtLogin& launchAtLogin() = 0;
    virtual FileDrops& fileDrops() = 0;
    virtual const PictureDecoder& pictures() const = 0;

    // Connects pages to the host; call once, before the first window is created.
    virtual void attachBridge(const Bridge& bridge) = 0;
    // Runs the event loop until quit(); returns the exit code given to quit().
    virtual int run() = 0;
    virtual void quit(int exitCode) = 0;
    // A descriptor that ends the event loop, as quit(0) does, once a byte is written to it.
    // Writing is async-signal-safe, so a signal handler may end the loop; -1 when the
    // backend has none.
    virtual int quitDescriptor() { return -1; }
    // The operating-system word pages receive from app_info.
    virtual const char* osWord() const = 0;
    // The kind of desktop session pages receive from app_info: "x11", or "wayland" where
    // the windows open through XWayland but other programs' windows cannot be read and
    // global shortcuts do not reach this program.
    virtual const char* sessionWord() const { return "x11"; }
};

struct PlatformOptions {
    std::filesystem::path runtimeFolder;  // where the backend may keep its own files
};

// What a backend offers to start itself; only the program's entry point picks one. Fails
// with one sentence when no display can be opened.
using PlatformFactory = Result<std::unique_ptr<Platform>> (*)(int& argc, char**& argv,
                                                              const PlatformOptions& options);

}  // namespace vk
