#pragma once
// The host side of one capture: freeze the display under the pointer, hand the frozen
// picture to the overlay, cut and recognise the dragged region, or give up.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "capture/capture_state.h"
#include "capture/region.h"
#include "ocr/ocr_line.h"
#include "shell/app_handle.h"
#include "shell/command_registry.h"
#include "shell/window_system.h"

namespace vk {

// How long a new capture waits at most for closed windows (an old overlay, the tray menu)
// to leave the screen before it reads the screen.
inline constexpr std::chrono::milliseconds kScreenSettleLimit{100};

using CaptureStarted = std::function<void(Result<void>)>;

// The overlay window's definition for a capture `mode` (already percent-encoded), covering
// the given area of the desktop and showing the frozen `picture` from its first frame. The
// windows layer knows the product's windows; the capture only asks for one.
using OverlayWindowFactory =
    std::function<WindowSpec(const std::string& mode, LogicalPoint position, LogicalSize size,
                             std::shared_ptr<const Image> picture)>;

// Replaces any open overlay with a new one over the display under the pointer. The
// product's other windows on the screen are hidden first, so that the picture shows what
// lies under them; they come back when the overlay goes (or at once when it cannot open).
// The screen is read only once the old overlay and those windows are off it, so `done`
// runs later, on the main thread. A capture overtaken by a later one while it waits ends
// without doing anything.
void startCapture(AppHandle& app, const OverlayWindowFactory& overlay, const std::string& mode,
                  CaptureStarted done, std::chrono::milliseconds settleLimit = kScreenSettleLimit);

// Shows again the windows a capture took off the screen, those that still exist.
void showWindowsHiddenForCapture(AppHandle& app);

// The held screenshot as PNG bytes; it stays held.
Result<Bytes> heldScreenshotPng(CaptureState& state);

using RegionRecognizer = std::function<Result<std::vector<OcrLine>>(const Image&)>;

// Takes the held screenshot (the state is empty afterwards, whatever happens), cuts the
// selection out of it and recognises it. Runs on a worker thread.
Result<RecognitionResult> captureSelection(CaptureState& state, const PageRect& selection,
                                           double viewWidth, const RegionRecognizer& recognize);

// Drops the held screenshot and closes the overlay.
void closeOverlay(AppHandle& app);

// The capture commands: start, the held picture, the selection's recognition, and leaving.
void registerCaptureCommands(CommandRegistry& registry, AppHandle& app,
                             OverlayWindowFactory overlay);

}  // namespace vk
