/*
 * Chooses between loading an ended page again and closing its window, by counting each label's
 * recent endings.
 */
#include "app/page_restarts.h"

#include <algorithm>

#include "base/log.h"

namespace vk {

void PageRestarts::pageEnded(const std::string& label, Clock::time_point now) {
    auto& endings = endings_[label];
    std::erase_if(endings, [&](Clock::time_point at) { return now - at >= within_; });
    endings.push_back(now);
    // With the defaults, endings at 0, 10 and 20 seconds each restart the page, and a fourth at 30
    // closes the window.
    if (static_cast<int>(endings.size()) > most_) {
        log::error("the page of the " + label + " window keeps ending; its window is closed");
        // A later window with this label starts counting from zero.
        endings_.erase(label);
        windows_.close(label);
        return;
    }
    if (auto restarted = windows_.restartPage(label); !restarted) {
        log::error("the page of the " + label +
                   " window could not be loaded again: " + restarted.error());
    }
}

}  // namespace vk
