#pragma once
// The CLIPBOARD selection, owned by this process for as long as it runs.
#include <memory>

#include "shell/clipboard.h"

namespace vk::gtk {

class GtkClipboard final : public Clipboard {
  public:
    GtkClipboard();
    Result<void> writeText(const std::string& text) override;
    Result<void> writeHtml(const std::string& html, const std::string& text) override;
    std::optional<std::uint64_t> heldWrite() const override;

    // What GTK's callbacks share with this object: the number of the last write and
    // whether the selection is still ours. GTK calls the clear callback of an offer when
    // another program takes the selection, and also when a newer write of ours replaces
    // it; only the clearing of the newest offer means the clipboard is no longer ours.
    struct Ownership {
        std::uint64_t writes = 0;
        bool held = false;
    };

  private:
    Result<void> offer(const std::string& html, const std::string& text, bool withHtml);
    std::shared_ptr<Ownership> ownership_;
};

}  // namespace vk::gtk
