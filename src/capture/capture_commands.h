#pragma once
// The host side of one capture: freeze the display under the pointer, hand the frozen
// picture to the overlay, cut and recognise the dragged region, or give up.
#include <functional>
#include <string>

#include "app/app_handle.h"
#include "capture/capture_state.h"
#include "capture/region.h"
#include "ocr/ocr_line.h"

namespace vk {

// Replaces any open overlay with a new one over the display under the pointer.
Result<void> startCapture(AppHandle& app, const std::string& mode);

// The held screenshot as PNG bytes; it stays held.
Result<Bytes> heldScreenshotPng(CaptureState& state);

using RegionRecognizer = std::function<Result<std::vector<OcrLine>>(const Image&)>;

// Takes the held screenshot (the state is empty afterwards, whatever happens), cuts the
// selection out of it and recognises it. Runs on a worker thread.
Result<RecognitionResult> captureSelection(CaptureState& state, const PageRect& selection,
                                           double viewWidth, const RegionRecognizer& recognize);

// Drops the held screenshot and closes the overlay.
void closeOverlay(AppHandle& app);

}  // namespace vk
