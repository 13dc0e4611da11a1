#pragma once
// Worker threads for asynchronous commands: a fixed pool, and the lanes built from pools.
// Pool workers live as long as the pool, so per-thread resources (a recognition engine,
// for one) are reused.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/executor.h"

namespace vk {

class TaskPool {
  public:
    explicit TaskPool(unsigned workers);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> task);

  private:
    void workerLoop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::jthread> workers_;
};

// One pool per lane: captures get a worker nobody else uses, page recognition gets its
// own, short work shares a small pool, and each long wait gets a thread of its own that
// ends with the work (a download or a model run holds no pool worker while it waits).
class BackgroundLanes {
  public:
    BackgroundLanes();
    void run(Task task, Lane lane);

  private:
    TaskPool shared_;
    TaskPool capture_;
    TaskPool recognition_;
};

}  // namespace vk
