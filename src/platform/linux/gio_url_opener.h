#pragma once
// Web addresses opened with the desktop's default handler for their scheme, as GIO finds
// it (the user's mimeapps.list, then the system's).
#include "shell/url_opener.h"

namespace vk::gtk {

class GioUrlOpener final : public UrlOpener {
  public:
    Result<void> open(const std::string& url) override;
};

}  // namespace vk::gtk
