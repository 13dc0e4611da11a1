#pragma once
// One instance per user session through the D-Bus session bus, with GApplication's unique
// name: the first start owns `com.vellumkite.app`; a later start activates one of its actions
// ("show", "capture", "collect", "repeat"), waits until the instance has taken it, and ends.
// Without a session bus every start is an instance of its own, as GLib does it; no bus is
// ever started for this.
#include <memory>

#include "base/folders.h"
#include "shell/single_instance.h"

namespace vk::gtk {

// Whether the session offers a bus: DBUS_SESSION_BUS_ADDRESS is set, or the user's runtime
// folder (XDG_RUNTIME_DIR) holds the bus socket `bus`.
bool hasSessionBus(const EnvLookup& env = processEnv);

std::unique_ptr<SingleInstance> createSessionBusInstance();

}  // namespace vk::gtk
