#pragma once
// What the application does when a window's page ends on its own (its web process crashed,
// ran out of memory or was killed): the page is loaded again and says so itself. A page
// that keeps ending right after it was loaded again would do so for ever; after a few such
// endings within a short time its window is closed instead.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "shell/window_system.h"

namespace vk {

class PageRestarts {
  public:
    using Clock = std::chrono::steady_clock;

    explicit PageRestarts(WindowSystem& windows, int most = 3,
                          std::chrono::seconds within = std::chrono::seconds(60))
        : windows_(windows), most_(most), within_(within) {}

    // On the main thread, when the page of `label` has ended.
    void pageEnded(const std::string& label, Clock::time_point now = Clock::now());

  private:
    WindowSystem& windows_;
    const int most_;
    const std::chrono::seconds within_;
    std::map<std::string, std::vector<Clock::time_point>> endings_;
};

}  // namespace vk
