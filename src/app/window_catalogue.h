#pragma once
// Every window of the product: its label, page, title, size and look.
#include <memory>
#include <string>

#include "shell/window_system.h"

namespace vk {

inline constexpr LogicalSize kPanelSize{420, 540};
inline constexpr double kCollectWidth = 360;
inline constexpr double kDocumentsWidth = 440;

WindowSpec engineWindow();
WindowSpec mainWindow(const std::string& route);
// The overlay's dim layer: black at this opacity over the frozen picture, as the overlay
// page draws it (ui/screens/overlay/overlay.css).
inline constexpr double kOverlayDim = 0.42;

WindowSpec overlayWindow(const std::string& mode, LogicalPoint position, LogicalSize size,
                         std::shared_ptr<const Image> picture);
WindowSpec panelWindow(long long captureId, LogicalPoint position);
WindowSpec collectWindow(LogicalPoint position);
WindowSpec documentsWindow(LogicalPoint position);
// The hidden page that reads one document for `vellumkite read`.
WindowSpec readerWindow();

}  // namespace vk
