#pragma once
// The content security policy sent with every page of the bundle.
#include <string>
#include <vector>

namespace vk {

struct PolicyOrigins {
    // Extra origins pages may connect to (a web site, an error-reporting service).
    // None by default: this product reports errors to its local log only.
    std::vector<std::string> connect;
};

std::string contentSecurityPolicy(const PolicyOrigins& origins);

}  // namespace vk
