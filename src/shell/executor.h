#pragma once
// Where work runs: the main thread (windows, tray, synchronous commands) or a background
// lane (asynchronous commands). The platform supplies the main thread.
#include <functional>

namespace vk {

using Task = std::function<void()>;

// Background work is kept apart by what it waits on, so that a long download, a model run
// or a document's pages never make a capture wait for a free worker.
enum class Lane {
    Shared,       // short work: a small shared pool
    Capture,      // cutting and reading the region the user just chose: a worker of its own
    Recognition,  // reading page images: workers of their own
    LongWait,     // downloads and model runs, mostly waiting: a thread of their own each
};

class Executor {
  public:
    virtual ~Executor() = default;
    // Runs `task` on a worker of `lane`; never on the calling thread.
    virtual void runInBackground(Task task, Lane lane) = 0;
    // Queues `task` for the main thread. Safe to call from any thread.
    virtual void postToMain(Task task) = 0;
};

}  // namespace vk
