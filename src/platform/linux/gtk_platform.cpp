// The Linux backend: GTK 3 main loop, WebKitGTK windows, the tray and the clipboard.
#include <gtk/gtk.h>


#include "platform/linux/gtk_clipboard.h"
#include "platform/linux/indicator_tray.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/webview_windows.h"
#include "platform/linux/x11_displays.h"
#include "platform/linux/x11_global_shortcuts.h"
#include "platform/linux/x11_screen_capture.h"
#include "shell/platform.h"
#include "shell/task_pool.h"

namespace vk {
namespace {

class GtkPlatform final : public Platform {
  public:
    explicit GtkPlatform(const PlatformOptions& options) : tray_(options.runtimeFolder / "tray") {}

    WindowSystem& windows() override { return windows_; }
    Tray& tray() override { return tray_; }
    Clipboard& clipboard() override { return clipboard_; }
    const Displays& displays() const override { return displays_; }
    const ScreenCapture& screen() const override { return screen_; }
    GlobalShortcuts& shortcuts() override { return shortcuts_; }
    void attachBridge(const Bridge& bridge) override { windows_.attachBridge(bridge); }

    void runInBackground(Task task, Lane lane) override { lanes_.run(std::move(task), lane); }
    void postToMain(Task task) override { gtk::invokeOnMain(std::move(task)); }

    int run() override {
        gtk_main();
        return exitCode_;
    }

    void quit(int exitCode) override {
        gtk::invokeOnMain([this, exitCode] {
            exitCode_ = exitCode;
            if (gtk_main_level() > 0) {
                gtk_main_quit();
            }
        });
    }

    const char* osWord() const override { return "linux"; }

  private:
    BackgroundLanes lanes_;
    gtk::WebViewWindows windows_;
    gtk::IndicatorTray tray_;
    gtk::GtkClipboard clipboard_;
    gtk::X11Displays displays_;
    gtk::X11ScreenCapture screen_;
    gtk::X11GlobalShortcuts shortcuts_;
    int exitCode_ = 0;
};

}  // namespace

Result<std::unique_ptr<Platform>> createPlatform(int& argc, char**& argv,
                                                 const PlatformOptions& options) {
    if (!gtk_init_check(&argc, &argv)) {
        return fail(
            "Vellumkite needs a graphical display, and none could be opened (is DISPLAY set?); "
            "to run it without one, start it under Xvfb: xvfb-run -a make run");
    }
    return std::unique_ptr<Platform>(std::make_unique<GtkPlatform>(options));
}

}  // namespace vk
