#pragma once
// The tray entries whose shortcut hints change after start-up. Empty until the tray
// is built; locked only while a hint is read or set.
#include <mutex>
#include <optional>
#include <string>

namespace vk {

struct TrayEntries {
    std::string capture;
    std::string collect;
};

class TrayState {
  public:
    void set(TrayEntries entries) {
        std::lock_guard lock(mutex_);
        entries_ = std::move(entries);
    }
    std::optional<TrayEntries> get() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<TrayEntries> entries_;
};

}  // namespace vk
