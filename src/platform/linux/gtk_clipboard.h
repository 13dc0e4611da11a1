#pragma once
// The CLIPBOARD selection, owned by this process for as long as it runs.
#include "shell/clipboard.h"

namespace vk::gtk {

class GtkClipboard final : public Clipboard {
  public:
    Result<void> writeText(const std::string& text) override;
    Result<void> writeHtml(const std::string& html, const std::string& text) override;
};

}  // namespace vk::gtk
