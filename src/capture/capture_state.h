#pragma once
// The one screenshot held between freezing the screen and cutting a region from it.
// Locked only for a short read or swap, never across a wait.
#include <mutex>
#include <optional>

#include "lib/image.h"

namespace vk {

class CaptureState {
public:
    void hold(Image screenshot) {
        std::lock_guard lock(mutex_);
        held_ = std::move(screenshot);
    }
    std::optional<Image> take() {
        std::lock_guard lock(mutex_);
        std::optional<Image> taken = std::move(held_);
        held_.reset();
        return taken;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_.reset();
    }

private:
    std::mutex mutex_;
    std::optional<Image> held_;
};

}  // namespace vk
