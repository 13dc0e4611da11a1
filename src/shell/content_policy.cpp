/*
 * Builds the policy as one line: fixed directives, then `connect-src`, which grows by a space and
 * an origin for each configured entry.
 */
#include "shell/content_policy.h"

#include "shell/page_address.h"

namespace vk {

std::string contentSecurityPolicy(const PolicyOrigins& origins) {
    std::string connect = std::string("connect-src 'self' ") + kAppScheme + ":";
    for (const auto& origin : origins.connect) {
        connect += " " + origin;
    }
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
           "img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
           "font-src 'self' data:; " +
           connect;
}

}  // namespace vk
