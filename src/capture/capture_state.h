#pragma once
// The one screenshot held between freezing the screen and cutting a region from it, and
// the product's own windows taken off the screen for it.
// Locked only to swap or copy the handle, never while pixels are encoded or read.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/image.h"

namespace vk {

class CaptureState {
  public:
    using Held = std::shared_ptr<const Image>;

    void hold(Image screenshot) { hold(std::make_shared<const Image>(std::move(screenshot))); }
    void hold(Held screenshot) {
        std::lock_guard lock(mutex_);
        held_ = std::move(screenshot);
    }
    // The held screenshot, which stays held.
    Held peek() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // The held screenshot; the state is empty afterwards.
    Held take() {
        std::lock_guard lock(mutex_);
        return std::exchange(held_, nullptr);
    }
    void release() { (void)take(); }

    // Every capture that starts takes the next number. A capture that waited for the screen
    // to settle goes on only while no later one has started.
    std::uint64_t beginStart() {
        std::lock_guard lock(mutex_);
        return ++starts_;
    }
    bool isLatestStart(std::uint64_t number) const {
        std::lock_guard lock(mutex_);
        return number == starts_;
    }

    // The labels of our windows hidden so that the picture shows what lies under them;
    // they come back once the overlay has gone.
    void addHidden(std::vector<std::string> labels) {
        std::lock_guard lock(mutex_);
        hidden_.insert(hidden_.end(), labels.begin(), labels.end());
    }
    std::vector<std::string> takeHidden() {
        std::lock_guard lock(mutex_);
        return std::exchange(hidden_, {});
    }

  private:
    mutable std::mutex mutex_;
    Held held_;
    std::vector<std::string> hidden_;
    std::uint64_t starts_ = 0;
};

}  // namespace vk
