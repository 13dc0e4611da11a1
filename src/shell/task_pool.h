#pragma once
// A fixed pool of worker threads for asynchronous commands. Workers live as long as
// the pool, so per-thread resources (a recognition engine, for one) are reused.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

}  // namespace vk
