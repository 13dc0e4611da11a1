#pragma once
// The system clipboard, owned by the long-running host so copies outlive the window
// that made them.
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace vk {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual Result<void> writeText(const std::string& text) = 0;
    // Offers the HTML and its plain-text alternative together.
    virtual Result<void> writeHtml(const std::string& html, const std::string& text) = 0;
    // Each successful write of this process gets the next number. While the clipboard
    // still holds what this process wrote last, that write's number; nothing once
    // another program (or nobody) holds it. A page that copied and wants to copy a better
    // version later compares the numbers, so that it never replaces a later copy.
    virtual std::optional<std::uint64_t> heldWrite() const = 0;
};

}  // namespace vk
