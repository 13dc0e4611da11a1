/*
 * Decides whether a text may go to the browser as a web address, by reading the text alone.
 * checkWebAddress tries its tests in order, from empty text through characters and scheme to the
 * host, and the first one to fail picks the sentence returned. The helpers keep no state, and a
 * percent escape is checked but not decoded.
 */
#include "shell/url_opener.h"

#include "base/text.h"

namespace vk {
namespace {

constexpr const char* kNoAddress = "No address was given";
constexpr const char* kBadCharacters =
    "The address holds spaces or characters that an address cannot hold";
constexpr const char* kNotWeb = "Only http and https addresses can be opened";
constexpr const char* kNoHost = "The address names no host";

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The unreserved and reserved characters of RFC 3986, and '%' for percent-encoding.
bool mayAppearInAddress(char c) {
    constexpr std::string_view kPunctuation =
        "-._~"         // unreserved
        ":/?#[]@"      // general delimiters
        "!$&'()*+,;="  // subcomponent delimiters
        "%";
    return isAsciiAlnum(c) || kPunctuation.find(c) != std::string_view::npos;
}

// The length is tested before the digits, so the reads past i stay inside the text: "a%4" has i +
// 2 equal to its size 3 and is refused.
bool onlyAddressCharacters(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!mayAppearInAddress(url[i])) {
            return false;
        }
        // A '%' only ever starts an escape of two hex digits.
        if (url[i] == '%' &&
            (i + 2 >= url.size() || !isHexDigit(url[i + 1]) || !isHexDigit(url[i + 2]))) {
            return false;
        }
    }
    return true;
}

// Empty text passes, which lets namesHost accept both a missing port and a bare colon after the
// host.
bool onlyDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Whether the authority (what follows "//" up to the path) names a host, with an optional
// user part before '@' and an optional numeric port.
bool namesHost(std::string_view authority) {
    // The last '@' ends the user part, so in "me:pw@host:80" the first colon is gone before the
    // port is sought.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // Brackets come first because an IPv6 literal holds colons itself: "[::1]:8080" has close at
    // 4, host "::1" and port "8080".
    if (authority.starts_with('[')) {  // an IPv6 literal
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = authority.substr(1, close - 1);
        const auto after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) {
            return false;
        }
        // substr(1) on an empty view would throw, so an empty one is passed on as it is.
        port = after.empty() ? after : after.substr(1);
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    return !host.empty() && host.find_first_of("[]") == std::string_view::npos && onlyDigits(port);
}

}  // namespace

Result<void> checkWebAddress(std::string_view url) {
    if (url.empty()) {
        return fail(kNoAddress);
    }
    if (!onlyAddressCharacters(url)) {
        return fail(kBadCharacters);
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        return fail(kNotWeb);  // a relative address
    }
    const auto scheme = url.substr(0, colon);
    if (!equalsIgnoringCase(scheme, "http") && !equalsIgnoringCase(scheme, "https")) {
        return fail(kNotWeb);
    }
    auto rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return fail(kNoHost);
    }
    rest.remove_prefix(2);
    // Without any of these marks the find gives npos and substr takes the whole rest.
    if (!namesHost(rest.substr(0, rest.find_first_of("/?#")))) {
        return fail(kNoHost);
    }
    return {};
}

}  // namespace vk
