#pragma once
// The host side of one capture: freeze the display under the pointer (or, where the
// desktop's screenshot service pictures the whole desktop, every display at once, each
// under an overlay of its own), hand the frozen picture to the overlay, cut and recognise
// the dragged region, or give up.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/capture_state.h"
#include "capture/region.h"
#include "ocr/ocr_line.h"
#include "shell/app_handle.h"
#include "shell/command_registry.h"
#include "shell/desktop_screenshot.h"
#include "shell/window_system.h"

namespace vk {

// How long a new capture waits at most for closed windows (an old overlay, the tray menu)
// to leave the screen before it reads the screen.
inline constexpr std::chrono::milliseconds kScreenSettleLimit{100};

using CaptureStarted = std::function<void(Result<void>)>;

// The overlay window of the display at `index` in the frozen list: "overlay" for the first,
// "overlay2" and on for the others.
std::string overlayLabel(std::size_t index);
// The display index of an overlay's label; none for any other window.
std::optional<std::size_t> overlayIndex(const std::string& label);
// Closes every overlay; those not open are ignored. `except` stays open.
void closeOverlays(WindowSystem& windows, const std::string& except = {});

// What a capture says when the desktop's screenshot service did not give a picture: what
// happened and what to do about it. `knownAs` is the id the desktop knows this program by.
std::string screenshotRefusedText(const DesktopScreenshotError& error, const std::string& knownAs);

// The overlay window's definition for a capture `mode` (already percent-encoded), covering
// the given area of the desktop and showing the frozen `picture` from its first frame. The
// windows layer knows the product's windows; the capture only asks for one.
using OverlayWindowFactory =
    std::function<WindowSpec(const std::string& mode, LogicalPoint position, LogicalSize size,
                             std::shared_ptr<const Image> picture)>;

// Replaces any open overlay with a new one over the display under the pointer, or with one
// over every display where the platform has a desktop screenshot service. The product's
// other windows on the screen are hidden first, so that the picture shows what lies under
// them; they come back when the last overlay goes (or at once when none can open). The
// screen is read only once the old overlay and those windows are off it, so `done` runs
// later, on the main thread. A capture overtaken by a later one while it waits ends
// without doing anything. `caller` is the window that asked ("" for the tray or a
// shortcut): where the desktop has recorded that the user refused, only a window of ours
// asks the service again, since the desktop ties its question to a visible window.
void startCapture(AppHandle& app, const OverlayWindowFactory& overlay, const std::string& mode,
                  CaptureStarted done, std::chrono::milliseconds settleLimit = kScreenSettleLimit,
                  const std::string& caller = {});

// Shows again the windows a capture took off the screen, those that still exist.
void showWindowsHiddenForCapture(AppHandle& app);

// The held screenshot of that display as PNG bytes; it stays held.
Result<Bytes> heldScreenshotPng(CaptureState& state, std::size_t display = 0);

using RegionRecognizer = std::function<Result<std::vector<OcrLine>>(const Image&)>;

// Takes the held screenshot (the state is empty afterwards, whatever happens), cuts the
// selection out of it and recognises it. Runs on a worker thread.
Result<RecognitionResult> captureSelection(CaptureState& state, const PageRect& selection,
                                           double viewWidth, const RegionRecognizer& recognize,
                                           std::size_t display = 0);

// Drops the held screenshot and closes the overlay.
void closeOverlay(AppHandle& app);

// The capture commands: start, the held picture, the selection's recognition, and leaving.
void registerCaptureCommands(CommandRegistry& registry, AppHandle& app,
                             OverlayWindowFactory overlay);

}  // namespace vk
