#pragma once
// Where work runs: the main thread (windows, tray, synchronous commands) or the
// background pool (asynchronous commands). The platform supplies the main thread.
#include <functional>

namespace vk {

using Task = std::function<void()>;

class Executor {
  public:
    virtual ~Executor() = default;
    // Runs `task` on a background worker; never on the calling thread.
    virtual void runInBackground(Task task) = 0;
    // Queues `task` for the main thread. Safe to call from any thread.
    virtual void postToMain(Task task) = 0;
};

}  // namespace vk
