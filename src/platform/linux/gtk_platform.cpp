// The Linux backend: GTK 3 main loop, WebKitGTK windows, the tray, the clipboard, the
// default browser and the autostart entry.
#include "platform/linux/gtk_platform.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "base/log.h"
#include "platform/linux/desktop_session.h"
#include "platform/linux/gio_url_opener.h"
#include "platform/linux/gtk_clipboard.h"
#include "platform/linux/indicator_tray.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/pixbuf_pictures.h"
#include "platform/linux/portal_global_shortcuts.h"
#include "platform/linux/portal_screenshot.h"
#include "platform/linux/runtime_folder.h"
#include "platform/linux/webview_windows.h"
#include "platform/linux/x11_displays.h"
#include "platform/linux/x11_global_shortcuts.h"
#include "platform/linux/x11_screen_capture.h"
#include "platform/linux/xdg_autostart.h"
#include "shell/platform.h"
#include "shell/task_pool.h"

namespace vk {
namespace {

// How long the portal may take to answer, its question to the user included.
constexpr std::chrono::seconds kPortalAnswerLimit{60};

std::unique_ptr<gtk::PortalScreenshot> makePortal() {
    // The portal knows a program outside a sandbox by the unit its desktop's launcher
    // started it in; started otherwise, it is known by another program's id or by none.
    std::string seenAs = gtk::portalAppIdOfThisProcess();
    if (seenAs != kAppIdentifier) {
        log::error("started outside its desktop entry (" + std::string(kAppIdentifier) +
                   ".desktop): the desktop portal knows this process as " +
                   (seenAs.empty() ? std::string("no application") : "'" + seenAs + "'") +
                   ", so the permission to read the screen is asked and kept for that");
    }
    return std::make_unique<gtk::PortalScreenshot>(std::move(seenAs), kPortalAnswerLimit);
}

class GtkPlatform final : public Platform {
  public:
    GtkPlatform(const PlatformOptions& options, std::unique_ptr<gtk::PrivateRuntimeFolder> runtime)
        : runtime_(std::move(runtime)), tray_(options.runtimeFolder / "tray") {
        // The loop watches the read end and quitDescriptor hands out the write end. Non-blocking
        // mode keeps a writer from stalling on a full pipe, and close-on-exec keeps both ends out
        // of started programs. If the pipe cannot be made, the descriptors stay -1 and no watch is
        // added.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            quitRead_ = fds[0];
            quitWrite_ = fds[1];
            quitWatch_ = g_unix_fd_add(
                quitRead_, G_IO_IN,
                [](gint, GIOCondition, gpointer self) -> gboolean {
                    static_cast<GtkPlatform*>(self)->quit(0);
                    // One wake-up is enough. The byte is never read, so a watch left in place
                    // would fire again on every turn of the loop.
                    return G_SOURCE_REMOVE;
                },
                this);
        }
    }
    ~GtkPlatform() override {
        // The watch goes before the descriptors are closed, since it polls one of them and holds a
        // pointer to this object.
        if (quitWatch_ != 0) {
            g_source_remove(quitWatch_);
        }
        for (int fd : {quitRead_, quitWrite_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // The watch keeps the address of this object, so it must not be copied.
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    WindowSystem& windows() override { return windows_; }
    Tray& tray() override { return tray_; }
    Clipboard& clipboard() override { return clipboard_; }
    const Displays& displays() const override { return displays_; }
    const ScreenCapture& screen() const override { return screen_; }
    DesktopScreenshot* desktopScreenshot() override { return portal_.get(); }
    GlobalShortcuts& shortcuts() override {
        if (portalShortcuts_) {
            return *portalShortcuts_;
        }
        return shortcuts_;
    }
    UrlOpener& urlOpener() override { return urlOpener_; }
    LaunchAtLogin& launchAtLogin() override { return autostart_; }
    FileDrops& fileDrops() override { return windows_; }
    const PictureDecoder& pictures() const override { return pictures_; }
    void attachBridge(const Bridge& bridge) override { windows_.attachBridge(bridge); }

    void runInBackground(Task task, Lane lane) override { lanes_.run(std::move(task), lane); }
    void postToMain(Task task) override { gtk::invokeOnMain(std::move(task)); }

    int run() override {
        // A launcher shows a busy pointer until the program it started shows a window. A
        // start that shows none (the tray alone) ends it itself, once what the start opened
        // has had its turn; GTK ignores the call when nobody is waiting for it.
        g_idle_add(
            [](gpointer) -> gboolean {
                gdk_notify_startup_complete();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        gtk_main();
        // The process ends right after this, without running destructors.
        runtime_->remove();
        return exitCode_;
    }

    // The exit code is set on the main thread before the loop is told to stop, so run reads the
    // new value. The level check is there because gtk_main_quit may be called only while a loop
    // runs.
    void quit(int exitCode) override {
        gtk::invokeOnMain([this, exitCode] {
            exitCode_ = exitCode;
            if (gtk_main_level() > 0) {
                gtk_main_quit();
            }
        });
    }

    const char* osWord() const override { return "linux"; }
    // Names the user's session, not the GDK backend, which is X11 in both cases.
    const char* sessionWord() const override { return wayland_ ? "wayland" : "x11"; }
    int quitDescriptor() override { return quitWrite_; }

  private:
    std::unique_ptr<gtk::PrivateRuntimeFolder> runtime_;
    BackgroundLanes lanes_;
    gtk::WebViewWindows windows_;
    gtk::IndicatorTray tray_;
    gtk::GtkClipboard clipboard_;
    gtk::X11Displays displays_;
    gtk::X11ScreenCapture screen_;
    gtk::X11GlobalShortcuts shortcuts_;
    gtk::GioUrlOpener urlOpener_;
    gtk::XdgAutostart autostart_ = gtk::XdgAutostart::forThisProcess();
    gtk::PixbufPictures pictures_;
    bool wayland_ = gtk::isWaylandSession();
    // In a Wayland session the screen is pictured by the desktop portal; X11 reads it itself.
    std::unique_ptr<gtk::PortalScreenshot> portal_ = wayland_ ? makePortal() : nullptr;
    // Where the desktop offers global shortcuts through its portal, they are bound there; an
    // X11 key grab would see presses only while one of our windows is in front.
    std::unique_ptr<gtk::PortalGlobalShortcuts> portalShortcuts_ =
        wayland_ && gtk::portalOffersGlobalShortcuts()
            ? std::make_unique<gtk::PortalGlobalShortcuts>()
            : nullptr;
    int exitCode_ = 0;
    guint quitWatch_ = 0;
    int quitRead_ = -1;
    int quitWrite_ = -1;
};

}  // namespace

// The order matters: runtime folder, allowed backends, toolkit, and then the platform object whose
// members use it. GTK takes the options it recognises out of argc and argv.
Result<std::unique_ptr<Platform>> createGtkPlatform(int& argc, char**& argv,
                                                    const PlatformOptions& options) {
    // Before the toolkit starts: GLib reads the runtime folder once, at its first use.
    auto runtime = std::make_unique<gtk::PrivateRuntimeFolder>();
    // Capture, shortcuts and the clipboard speak X11: in a Wayland session the windows open
    // through XWayland.
    gdk_set_allowed_backends("x11");
    // Unlike gtk_init, this returns false when no display opens instead of ending the process, so
    // the caller can show the message.
    if (!gtk_init_check(&argc, &argv)) {
        return fail(
            "Vellumkite needs a graphical display, and none could be opened (is DISPLAY set?); "
            "to run it without one, start it under Xvfb: xvfb-run -a make run");
    }
    return std::unique_ptr<Platform>(std::make_unique<GtkPlatform>(options, std::move(runtime)));
}

}  // namespace vk
