#pragma once
// Every window of the product: its label, page, title, size and look.
#include <string>

#include "shell/window_system.h"

namespace vk {

WindowSpec engineWindow();
WindowSpec mainWindow(const std::string& route);

}  // namespace vk
