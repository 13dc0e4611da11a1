#pragma once
// An executor for tests: background work on real threads, "main thread" work queued
// until the test drains it, so replies arrive the way they do in the application.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/executor.h"

namespace vk::testing {

class TestExecutor final : public Executor {
  public:
    ~TestExecutor() override {
        for (auto& t : threads_) {
            t.join();
        }
    }

    void runInBackground(Task task, Lane lane) override {
        {
            std::lock_guard lock(mutex_);
            lanes_.push_back(lane);
        }
        threads_.emplace_back(std::move(task));
    }

    // The lanes background work was given to, in order.
    std::vector<Lane> lanes() {
        std::lock_guard lock(mutex_);
        return lanes_;
    }

    void postToMain(Task task) override {
        {
            std::lock_guard lock(mutex_);
            mainQueue_.push_back(std::move(task));
        }
        wake_.notify_all();
    }

    // Runs queued main-thread work until `done` holds (or nothing more can arrive).
    template <class Predicate>
    void drainUntil(Predicate done) {
        while (!done()) {
            Task next;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !mainQueue_.empty(); });
                next = std::move(mainQueue_.front());
                mainQueue_.pop_front();
            }
            next();
        }
    }

    // Runs queued main-thread work, and what that queues in turn, until none is left.
    void drainQueued() {
        for (;;) {
            Task next;
            {
                std::lock_guard lock(mutex_);
                if (mainQueue_.empty()) {
                    return;
                }
                next = std::move(mainQueue_.front());
                mainQueue_.pop_front();
            }
            next();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> mainQueue_;
    std::vector<std::thread> threads_;
    std::vector<Lane> lanes_;
};

}  // namespace vk::testing
