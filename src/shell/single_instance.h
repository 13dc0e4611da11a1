#pragma once
// One running instance per user session: a later start of the application hands what it was
// started for to the instance that runs already, which acts on it, and then ends.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace vk {

// What a start of the application asks for.
enum class StartRequest {
    Show,     // a plain start: bring the main window to the front
    Capture,  // `vellumkite capture`: a single capture
    Collect,  // `vellumkite capture --collect`: a collect session, or one more area of it
    Repeat,   // `vellumkite capture --repeat`: the last region again
};

// "show", "capture", "collect", "repeat": the names requests travel under.
std::string_view startRequestName(StartRequest request);
std::optional<StartRequest> startRequestNamed(std::string_view name);

class SingleInstance {
  public:
    enum class Claim {
        First,       // this process is the instance (also when the session offers no way
                     // to find another: every start is then an instance of its own)
        HandedOver,  // the running instance took the request; this process should end
    };

    virtual ~SingleInstance() = default;
    // Becomes the session's instance, or hands `request` to the one that is, waiting until
    // it has taken it. Fails when an instance runs but did not take it. Call once, first.
    virtual Result<Claim> claim(StartRequest request) = 0;
    // Where the requests of later starts go once this process is the instance; called on
    // the main thread while the event loop runs.
    virtual void onRequest(std::function<void(StartRequest)> handler) = 0;
};

// What a backend offers; only the program's entry point picks one.
using SingleInstanceFactory = std::unique_ptr<SingleInstance> (*)();

}  // namespace vk
