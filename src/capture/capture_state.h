#pragma once
// The screenshot held between freezing the screen and cutting a region from it: one
// picture of the display under the pointer, or one per display where every display is
// frozen at once; and the product's own windows taken off the screen for it. Locked only
// to swap or copy the handles, never while pixels are encoded or read.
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
        std::vector<Held> held;
        held.push_back(std::move(screenshot));
        holdHandles(std::move(held));
    }
    // One picture per display, in the order of their overlays.
    void holdEach(std::vector<Image> screenshots) {
        std::vector<Held> held;
        held.reserve(screenshots.size());
        for (auto& screenshot : screenshots) {
            held.push_back(std::make_shared<const Image>(std::move(screenshot)));
        }
        holdHandles(std::move(held));
    }
    void holdHandles(std::vector<Held> held) {
        std::lock_guard lock(mutex_);
        held_ = std::move(held);
    }
    // The held screenshot of that display, which stays held.
    Held peek(std::size_t display = 0) const {
        std::lock_guard lock(mutex_);
        return display < held_.size() ? held_[display] : nullptr;
    }
    // The held screenshot of that display; the state is empty afterwards, every display's.
    Held take(std::size_t display = 0) {
        std::vector<Held> held;
        {
            std::lock_guard lock(mutex_);
            held = std::exchange(held_, {});
        }
        return display < held.size() ? std::move(held[display]) : nullptr;
    }
    void release() { (void)take(); }

    // The display whose picture the last region was cut from; "the same area again" is on it.
    void cutFrom(std::size_t display) {
        std::lock_guard lock(mutex_);
        lastDisplay_ = display;
    }
    std::size_t lastDisplay() const {
        std::lock_guard lock(mutex_);
        return lastDisplay_;
    }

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
    std::vector<Held> held_;
    std::vector<std::string> hidden_;
    std::uint64_t starts_ = 0;
    std::size_t lastDisplay_ = 0;
};

}  // namespace vk
