#pragma once
// What the user dropped on the host's windows from other programs, as the window system
// saw it. Pages cannot always get a dropped file from their view, so the host keeps the
// last drop on each window for that window's page to take once.
#include <chrono>
#include <optional>
#include <string>

namespace vk {

struct FileDrop {
    std::string uriList;  // the drop's text/uri-list data, as the dragging program gave it
    std::chrono::steady_clock::time_point at;  // when it was let go
};

class FileDrops {
  public:
    virtual ~FileDrops() = default;
    // Main thread. Hands over the last drop on the window labelled `window` and forgets it;
    // nothing when none was made there since the last take.
    virtual std::optional<FileDrop> take(const std::string& window) = 0;
};

}  // namespace vk
