#pragma once
// One-way events, host to page and page to page (the host relays). An event goes to
// every window or to the windows of one label; a failed delivery is ignored.
#include <optional>
#include <string>

#include "base/json.h"
#include "shell/executor.h"

namespace vk {

// Delivers an event to pages; implemented by the window system, called on the main thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    // `label` empty: every window.
    virtual void deliverEvent(const std::optional<std::string>& label, const std::string& name,
                              const Json& payload) = 0;
};

class EventHub {
  public:
    EventHub(Executor& executor, EventSink& sink) : executor_(executor), sink_(sink) {}

    // Both may be called from any thread; delivery happens on the main thread.
    void emitAll(std::string name, Json payload = nullptr);
    void emitTo(std::string label, std::string name, Json payload = nullptr);

  private:
    Executor& executor_;
    EventSink& sink_;
};

// Event names are lower-case words joined by hyphens or colons.
bool isValidEventName(const std::string& name);

}  // namespace vk
