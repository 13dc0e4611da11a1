#pragma once
// Opening a web address in the user's default browser, and the check every address passes
// before it gets there: pages may open web pages, never local files or scripts.
#include <string>
#include <string_view>

#include "base/result.h"

namespace vk {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Hands `url` to the desktop's handler for its scheme; the error says why it could not.
    // Callers pass only addresses checkWebAddress accepted.
    virtual Result<void> open(const std::string& url) = 0;
};

// Accepts only absolute http: and https: addresses (scheme in any case) that name a host
// and hold nothing but the characters an address may hold (RFC 3986): no spaces, no
// control characters, no raw non-ASCII bytes. The error is one sentence for the user.
Result<void> checkWebAddress(std::string_view url);

}  // namespace vk
