#include "capture/capture_commands.h"

#include "base/png_codec.h"
#include "base/text.h"
#include "capture/display_choice.h"
#include "ocr/recognize.h"

namespace vk {
namespace {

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

    // The window system counts in logical pixels; dividing by the scale makes the overlay
    // cover exactly the display's physical pixels.
    const double s = display.scale > 0 ? display.scale : 1;
    const LogicalPoint position{display.position.x / s, display.position.y / s};
    const LogicalSize size{display.size.width / s, display.size.height / s};
    if (auto opened = windows.create(overlay(percentEncode(mode), position, size, picture));
        !opened) {
        return fail("cannot open the capture overlay: " + opened.error());
    }
    (void)windows.focus("overlay");
    return {};
}

}  // namespace

void startCapture(AppHandle& app, const OverlayWindowFactory& overlay, const std::string& mode,
                  CaptureStarted done, std::chrono::milliseconds settleLimit) {
    WindowSystem& windows = app.platform.windows();
    CaptureState& state = app.state.get<CaptureState>();
    // Windows an earlier overlay still keeps hidden stay hidden: taken out before that
    // overlay goes, so that its going does not bring them back for a moment.
    std::vector<std::string> hidden = state.takeHidden();
    windows.close("overlay");
    for (const std::string& label : windows.shownWindows()) {
        if (windows.hide(label)) {
            hidden.push_back(label);
        }
    }
    state.addHidden(std::move(hidden));
    // Reading the screen in this same turn would still find the old overlay, our hidden
    // windows (or a menu that is closing) on it: the screen is read once they are gone.
    const auto number = state.beginStart();
    windows.afterHiddenWindowsLeave(
        settleLimit, [&app, overlay, mode, number, done = std::move(done)] {
            if (!app.state.get<CaptureState>().isLatestStart(number)) {
                done({});  // a later capture replaces this one
                return;
            }
            auto opened = freezeAndOpenOverlay(app, overlay, mode);
            if (!opened) {
                showWindowsHiddenForCapture(app);  // no overlay will go to bring them back
            }
            done(std::move(opened));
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

Result<Bytes> heldScreenshotPng(CaptureState& state) {
    const CaptureState::Held screenshot = state.peek();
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
                                           double viewWidth, const RegionRecognizer& recognize) {
    CaptureState::Held screenshot = state.take();
    if (!screenshot) {
        return fail("No screenshot is held");
    }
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
    app.platform.windows().close("overlay");
}

using A = ArgType;

void registerCaptureCommands(CommandRegistry& registry, AppHandle& app,
                             OverlayWindowFactory overlay) {
    // However the overlay goes (cancelled, replaced, closed by the window manager), the
    // windows hidden for its picture come back.
    app.platform.windows().onWindowGone([&app](const std::string& label) {
        if (label == "overlay") {
            showWindowsHiddenForCapture(app);
        }
    });
    // Answers once the new overlay is open, which waits for the old one to leave the screen.
    registry.add({.name = "start_capture",
                  .args = {{"mode", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&app, overlay](const CommandRequest& r, ReplyFn reply) {
                      startCapture(app, overlay, r.args["mode"].get<std::string>(),
                                   [reply = std::move(reply)](const Result<void>& started) {
                                       reply(nothingOr(started));
                                   });
                  }});
    registry.add({"get_screenshot", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      auto png = heldScreenshotPng(app.state.get<CaptureState>());
                      if (!png) {
                          return CommandResult(Error{png.error()});
                      }
                      return CommandResult(CommandOutput::raw(std::move(png).value(), "image/png"));
                  }});
    registry.add(
        {"capture_selection",
         {{"x", A::Number},
          {"y", A::Number},
          {"w", A::Number},
          {"h", A::Number},
          {"viewWidth", A::Number}},
         Runs::InBackground,
         [&app](const CommandRequest& r) {
             const PageRect selection{r.args["x"].get<double>(), r.args["y"].get<double>(),
                                      r.args["w"].get<double>(), r.args["h"].get<double>()};
             auto result = captureSelection(app.state.get<CaptureState>(), selection,
                                            r.args["viewWidth"].get<double>(), recognizeImage);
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
