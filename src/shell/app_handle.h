#pragma once
// What commands and callbacks receive from the host: the platform, the event hub,
// the state objects and the folders. Never part of a command's arguments.
#include "base/folders.h"
#include "shell/events.h"
#include "shell/managed_state.h"
#include "shell/platform.h"

namespace vk {

struct AppHandle {
    Platform& platform;
    EventHub& events;
    ManagedState& state;
    AppFolders folders;
};

}  // namespace vk
