/*
 * Queues events for the main thread, where the sink delivers them; the emit methods do not check
 * names, so callers run isValidEventName first.
 */
#include "shell/events.h"

namespace vk {

void EventHub::emitAll(std::string name, Json payload) {
    // The queued task keeps `this`, so the hub must outlive it.
    executor_.postToMain([this, name = std::move(name), payload = std::move(payload)] {
        sink_.deliverEvent(std::nullopt, name, payload);
    });
}

void EventHub::emitTo(std::string label, std::string name, Json payload) {
    executor_.postToMain(
        [this, label = std::move(label), name = std::move(name), payload = std::move(payload)] {
            sink_.deliverEvent(label, name, payload);
        });
}

bool isValidEventName(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    // "sync:done-2" passes; "Sync" fails at its capital.
    for (char c : name) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

}  // namespace vk
