#include "shell/task_pool.h"

#include <exception>
#include <string>

#include "base/log.h"

namespace vk {

TaskPool::TaskPool(unsigned workers) {
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        workers_.emplace_back([this](std::stop_token stop) { workerLoop(stop); });
    }
}

TaskPool::~TaskPool() {
    for (auto& worker : workers_) {
        worker.request_stop();
    }
    wake_.notify_all();
    // jthread joins on destruction; queued tasks that never started are dropped.
}

void TaskPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

namespace {

void runLogged(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        log::error(std::string("background task failed: ") + e.what());
    }
}

}  // namespace

void TaskPool::workerLoop(std::stop_token stop) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        runLogged(task);
    }
}

// A capture waits for nothing but its own worker. Page recognition takes two: each keeps an
// engine, and a picture of many pieces already reads them on two threads.
BackgroundLanes::BackgroundLanes() : shared_(2), capture_(1), recognition_(2) {}

void BackgroundLanes::run(Task task, Lane lane) {
    switch (lane) {
        case Lane::Shared:
            shared_.submit(std::move(task));
            return;
        case Lane::Capture:
            capture_.submit(std::move(task));
            return;
        case Lane::Recognition:
            recognition_.submit(std::move(task));
            return;
        case Lane::LongWait:
            // Never joined: the process ends with these still waiting, and Quit does not
            // wait for them.
            std::thread([task = std::move(task)] { runLogged(task); }).detach();
            return;
    }
}

}  // namespace vk
