#pragma once
// The system clipboard, owned by the long-running host so copies outlive the window
// that made them.
#include <string>

#include "base/result.h"

namespace vk {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual Result<void> writeText(const std::string& text) = 0;
    // Offers the HTML and its plain-text alternative together.
    virtual Result<void> writeHtml(const std::string& html, const std::string& text) = 0;
};

}  // namespace vk
