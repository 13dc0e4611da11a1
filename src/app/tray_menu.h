#pragma once
// The tray icon's menu and what each entry does.
#include <string>

#include "shell/app_handle.h"
#include "shell/tray.h"

namespace vk {

TraySpec trayMenu(Bytes iconPng);

// Runs the effect of the entry `id`, on the main thread.
void onTrayEntry(AppHandle& app, const std::string& id);

}  // namespace vk
