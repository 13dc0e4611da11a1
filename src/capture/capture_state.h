#pragma once
// The one screenshot held between freezing the screen and cutting a region from it.
// Locked only to swap or copy the handle, never while pixels are encoded or read.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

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

  private:
    mutable std::mutex mutex_;
    Held held_;
    std::uint64_t starts_ = 0;
};

}  // namespace vk
