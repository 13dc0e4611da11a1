#include "capture/capture_commands.h"

#include "base/folders.h"
#include "base/png_codec.h"
#include "base/text.h"
#include "capture/desktop_layout.h"
#include "capture/display_choice.h"
#include "ocr/recognize.h"
#include "shell/page_address.h"

namespace vk {
namespace {

// The window system counts in logical pixels; dividing by the scale makes an overlay cover
// exactly the display's physical pixels.
WindowSpec overlayOver(const OverlayWindowFactory& overlay, const std::string& mode,
                       const Display& display, std::shared_ptr<const Image> picture) {
    const double s = display.scale > 0 ? display.scale : 1;
    const LogicalPoint position{display.position.x / s, display.position.y / s};
    const LogicalSize size{display.size.width / s, display.size.height / s};
    return overlay(percentEncode(mode), position, size, std::move(picture));
}

// Every display, frozen from one picture of the desktop, each under its overlay. The
// pointer cannot be read over other programs' windows, so no display is chosen for the
// user: they drag on the one they want. `parent` is how the desktop names the window of
// ours that asked, empty when none did.
void freezeDesktopAndOpenOverlays(AppHandle& app, DesktopScreenshot& service,
                                  const OverlayWindowFactory& overlay, const std::string& mode,
                                  std::uint64_t number, const std::string& parent,
                                  CaptureStarted done) {
    auto listed = app.platform.displays().list();
    if (!listed) {
        done(fail("cannot list displays: " + listed.error()));
        return;
    }
    if (listed.value().empty()) {
        done(fail("No display found"));
        return;
    }
    if (listed.value().size() > static_cast<std::size_t>(kMaxOverlays)) {
        listed.value().resize(kMaxOverlays);
    }
    if (parent.empty() && service.access() == ScreenAccess::Denied) {
        done(fail(
            screenshotRefusedText({DesktopScreenshotError::Kind::Refused, {}}, service.knownAs())));
        return;
    }
    service.take(
        parent, [&app, &service, overlay, mode, number, displays = std::move(listed).value(),
                 done = std::move(done)](std::variant<Image, DesktopScreenshotError> answer) {
            if (!app.state.get<CaptureState>().isLatestStart(number)) {
                done({});  // a later capture replaces this one
                return;
            }
            if (auto* refused = std::get_if<DesktopScreenshotError>(&answer)) {
                done(fail(screenshotRefusedText(*refused, service.knownAs())));
                return;
            }
            auto parts = splitDesktopPicture(std::get<Image>(answer), displays);
            answer = Image{};  // the whole picture is not needed any more
            if (!parts) {
                done(fail("Screen capture failed: " + parts.error()));
                return;
            }
            app.state.get<CaptureState>().holdEach(std::move(parts).value());
            WindowSystem& windows = app.platform.windows();
            // The same area again is read on the display it was cut from, and only there.
            const std::size_t last = app.state.get<CaptureState>().lastDisplay();
            const bool repeat = mode == "repeat" && last < displays.size();
            for (std::size_t i = 0; i < displays.size(); ++i) {
                if (repeat && i != last) {
                    continue;
                }
                WindowSpec overlayWindow =
                    overlayOver(overlay, mode, displays[i], app.state.get<CaptureState>().peek(i));
                overlayWindow.label = overlayLabel(i);
                if (auto opened = windows.create(overlayWindow); !opened) {
                    closeOverlays(windows);
                    done(fail("cannot open the capture overlay: " + opened.error()));
                    return;
                }
            }
            (void)windows.focus(overlayLabel(repeat ? last : 0));
            done({});
        });
}

// Freezes the display under the pointer and opens the overlay over it.
Result<void> freezeAndOpenOverlay(AppHandle& app, const OverlayWindowFactory& overlay,
                                  const std::string& mode) {
    WindowSystem& windows = app.platform.windows();
    const auto pointer = app.platform.displays().pointer();
    if (!pointer) {
        return fail("cannot read the cursor position: " + pointer.error());
    }
    const auto displays = app.platform.displays().list();
    if (!displays) {
        return fail("cannot list displays: " + displays.error());
    }
    if (displays.value().empty()) {
        return fail("No display found");
    }
    const Display& display = displayUnderPointer(displays.value(), pointer.value());

    auto screenshot = app.platform.screen().capture(display);
    if (!screenshot) {
        return fail("Screen capture failed: " + screenshot.error());
    }
    auto picture = std::make_shared<const Image>(std::move(screenshot).value());
    app.state.get<CaptureState>().hold(picture);

    if (auto opened = windows.create(overlayOver(overlay, mode, display, picture)); !opened) {
        return fail("cannot open the capture overlay: " + opened.error());
    }
    (void)windows.focus("overlay");
    return {};
}

}  // namespace

std::string overlayLabel(std::size_t index) {
    return index == 0 ? std::string("overlay") : "overlay" + std::to_string(index + 1);
}

std::optional<std::size_t> overlayIndex(const std::string& label) {
    if (label == "overlay") {
        return 0;
    }
    if (!label.starts_with("overlay") || !isWindowLabel(label)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoi(label.substr(7))) - 1;
}

void closeOverlays(WindowSystem& windows, const std::string& except) {
    for (int i = 0; i < kMaxOverlays; ++i) {
        const std::string label = overlayLabel(static_cast<std::size_t>(i));
        if (label != except && windows.exists(label)) {
            windows.close(label);
        }
    }
}

std::string screenshotRefusedText(const DesktopScreenshotError& error, const std::string& knownAs) {
    // The desktop keeps its answer under the id it knows the program by; started from a
    // terminal, that is not Vellumkite's.
    const std::string startedOutside =
        knownAs == kAppIdentifier
            ? ""
            : " Vellumkite was started from a terminal, so the desktop knows it " +
                  (knownAs.empty() ? std::string("by no name") : "as " + knownAs) +
                  " and keeps its answer for that: start Vellumkite from the applications "
                  "menu instead.";
    switch (error.kind) {
        case DesktopScreenshotError::Kind::Refused:
            return "Vellumkite may not read the screen: the desktop refused its screenshot "
                   "request." +
                   startedOutside +
                   " To allow it on GNOME, open Settings, Apps, Vellumkite and turn on "
                   "Screenshots; on KDE Plasma, open System Settings, Applications, "
                   "Vellumkite. Where neither offers it, run once in a terminal: flatpak "
                   "permission-set screenshot screenshot " +
                   (knownAs.empty() ? std::string("''") : knownAs) + " yes. Then capture again.";
        case DesktopScreenshotError::Kind::NoAnswer:
            return "The desktop never answered Vellumkite's screenshot request. It may be "
                   "asking in a window of its own: look for a question about screenshots, "
                   "allow it, and capture again." +
                   startedOutside;
        case DesktopScreenshotError::Kind::Failed:
            break;
    }
    return "Screen capture failed: " + error.detail +
           ". In a Wayland session Vellumkite reads the screen through the desktop portal: "
           "install xdg-desktop-portal with your desktop's own portal "
           "(xdg-desktop-portal-gnome on GNOME, xdg-desktop-portal-kde on KDE Plasma, "
           "xdg-desktop-portal-wlr on sway), then capture again.";
}

void startCapture(AppHandle& app, const OverlayWindowFactory& overlay, const std::string& mode,
                  CaptureStarted done, std::chrono::milliseconds settleLimit,
                  const std::string& caller) {
    WindowSystem& windows = app.platform.windows();
    CaptureState& state = app.state.get<CaptureState>();
    // Windows an earlier overlay still keeps hidden stay hidden: taken out before that
    // overlay goes, so that its going does not bring them back for a moment.
    std::vector<std::string> hidden = state.takeHidden();
    // A question the desktop asks belongs to the visible window of ours that asked, if any:
    // named now, while it is still on the screen, since it leaves for the picture next.
    const std::string parent = caller.empty() ? std::string() : windows.parentHandle(caller);
    closeOverlays(windows);
    for (const std::string& label : windows.shownWindows()) {
        if (windows.hide(label)) {
            hidden.push_back(label);
        }
    }
    state.addHidden(std::move(hidden));
    // No overlay will go to bring the hidden windows back when none could open.
    CaptureStarted finish = [&app, done = std::move(done)](Result<void> opened) {
        if (!opened) {
            showWindowsHiddenForCapture(app);
        }
        done(std::move(opened));
    };
    // Reading the screen in this same turn would still find the old overlay, our hidden
    // windows (or a menu that is closing) on it: the screen is read once they are gone.
    const auto number = state.beginStart();
    windows.afterHiddenWindowsLeave(
        settleLimit, [&app, overlay, mode, number, parent, done = std::move(finish)]() mutable {
            if (!app.state.get<CaptureState>().isLatestStart(number)) {
                done({});  // a later capture replaces this one
                return;
            }
            if (DesktopScreenshot* service = app.platform.desktopScreenshot()) {
                freezeDesktopAndOpenOverlays(app, *service, overlay, mode, number, parent,
                                             std::move(done));
                return;
            }
            done(freezeAndOpenOverlay(app, overlay, mode));
        });
}

void showWindowsHiddenForCapture(AppHandle& app) {
    WindowSystem& windows = app.platform.windows();
    for (const std::string& label : app.state.get<CaptureState>().takeHidden()) {
        if (windows.exists(label)) {
            (void)windows.show(label);
        }
    }
}

Result<Bytes> heldScreenshotPng(CaptureState& state, std::size_t display) {
    const CaptureState::Held screenshot = state.peek(display);
    if (!screenshot) {
        return fail("No screenshot is held");
    }
    auto encoded = encodePng(*screenshot);
    if (!encoded) {
        return fail("cannot encode the screenshot: " + encoded.error());
    }
    return encoded;
}

Result<RecognitionResult> captureSelection(CaptureState& state, const PageRect& selection,
                                           double viewWidth, const RegionRecognizer& recognize,
                                           std::size_t display) {
    CaptureState::Held screenshot = state.take(display);
    if (!screenshot) {
        return fail("No screenshot is held");
    }
    state.cutFrom(display);
    const auto rect = regionInPixels(selection, viewWidth, screenshot->width, screenshot->height);
    if (!rect) {
        return fail(rect.error());
    }
    const Image region = cropImage(*screenshot, rect.value());
    screenshot.reset();  // the full picture is not needed any more

    // The region is recognised from memory: no picture of the screen is written to disk.
    auto lines = recognize(region);
    if (!lines) {
        return fail(lines.error());
    }
    return RecognitionResult{std::move(lines).value(), region.width, region.height};
}

void closeOverlay(AppHandle& app) {
    app.state.get<CaptureState>().release();
    closeOverlays(app.platform.windows());
}

using A = ArgType;

void registerCaptureCommands(CommandRegistry& registry, AppHandle& app,
                             OverlayWindowFactory overlay) {
    // However the overlay goes (cancelled, replaced, closed by the window manager), the
    // windows hidden for its picture come back.
    app.platform.windows().onWindowGone([&app](const std::string& label) {
        if (!overlayIndex(label)) {
            return;
        }
        for (int i = 0; i < kMaxOverlays; ++i) {
            if (app.platform.windows().exists(overlayLabel(static_cast<std::size_t>(i)))) {
                return;  // the last overlay to go brings them back
            }
        }
        showWindowsHiddenForCapture(app);
    });
    // Answers once the new overlay is open, which waits for the old one to leave the screen.
    registry.add({.name = "start_capture",
                  .args = {{"mode", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&app, overlay](const CommandRequest& r, ReplyFn reply) {
                      startCapture(
                          app, overlay, r.args["mode"].get<std::string>(),
                          [reply = std::move(reply)](const Result<void>& started) {
                              reply(nothingOr(started));
                          },
                          kScreenSettleLimit, r.window);
                  }});
    registry.add({"get_screenshot", {}, Runs::OnMainThread, [&app](const CommandRequest& r) {
                      auto png = heldScreenshotPng(app.state.get<CaptureState>(),
                                                   overlayIndex(r.window).value_or(0));
                      if (!png) {
                          return CommandResult(Error{png.error()});
                      }
                      return CommandResult(CommandOutput::raw(std::move(png).value(), "image/png"));
                  }});
    registry.add({"capture_selection",
                  {{"x", A::Number},
                   {"y", A::Number},
                   {"w", A::Number},
                   {"h", A::Number},
                   {"viewWidth", A::Number}},
                  Runs::InBackground,
                  [&app](const CommandRequest& r) {
                      const PageRect selection{r.args["x"].get<double>(), r.args["y"].get<double>(),
                                               r.args["w"].get<double>(),
                                               r.args["h"].get<double>()};
                      const std::size_t display = overlayIndex(r.window).value_or(0);
                      // The overlays over the other displays have nothing left to cut from.
                      app.platform.postToMain([&app, caller = r.window] {
                          closeOverlays(app.platform.windows(), caller);
                      });
                      auto result = captureSelection(app.state.get<CaptureState>(), selection,
                                                     r.args["viewWidth"].get<double>(),
                                                     recognizeImage, display);
                      if (!result) {
                          return CommandResult(Error{result.error()});
                      }
                      return CommandResult(CommandOutput::json(toJson(result.value())));
                  },
                  {},
                  Lane::Capture});
    registry.add({"close_overlay", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      closeOverlay(app);
                      return CommandResult(CommandOutput::nothing());
                  }});
}

}  // namespace vk
