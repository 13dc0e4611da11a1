#pragma once
// One streamed HTTP GET through libcurl: follows redirects, may ask for the bytes from an
// offset on, and hands the final response's status and then each body chunk to a handler
// as they arrive, so the body is never held in memory. Only http and https are spoken.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace vk {

class HttpBodyHandler {
  public:
    virtual ~HttpBodyHandler() = default;
    // The final response's status, before any of its body. An error ends the transfer.
    virtual Result<void> onStatus(long status) = 0;
    // One chunk of the body. An error ends the transfer.
    virtual Result<void> onChunk(const char* data, std::size_t size) = 0;
};

struct HttpGetRequest {
    std::string url;
    std::uint64_t offset = 0;  // above 0: ask for the bytes from here on ("Range")
    // No byte for this long (connecting, waiting for the answer or reading the body) ends
    // the transfer.
    std::chrono::seconds stallLimit{60};
};

struct HttpGetOutcome {
    enum class Kind {
        Complete,    // the whole body arrived
        NoResponse,  // the request could not be sent or no response head arrived
        BodyFailed,  // the body broke off (closed early, stalled, reset)
        Refused,     // the handler ended the transfer; `error` is its message
    };
    Kind kind = Kind::Complete;
    std::string error;  // the client's error text, or the handler's message
};

HttpGetOutcome httpGet(const HttpGetRequest& request, HttpBodyHandler& handler);

// The standard reason phrase of an HTTP status ("Not Found" for 404); empty if unknown.
const char* httpReasonPhrase(long status);

}  // namespace vk
