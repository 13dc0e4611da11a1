#pragma once
// Opening the result panel, the collect window and the documents window.
#include "app/panel_placement.h"
#include "shell/app_handle.h"

namespace vk {

// Replaces any open panel with one for `captureId` beside the selection, then closes the
// overlay. A failure leaves the overlay open.
// `overlay` is the overlay the selection was made on; every overlay closes.
Result<void> showPanel(AppHandle& app, long long captureId, const Selection& selection,
                       const std::string& overlay = "overlay");

// Brings an open window to the front, or opens it near the primary display's top right.
Result<void> openCollect(AppHandle& app);
Result<void> openDocuments(AppHandle& app);

}  // namespace vk
