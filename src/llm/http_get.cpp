/*
 * Runs one blocking libcurl transfer and turns its callbacks into calls on the handler. A Transfer
 * on httpGet's stack is shared by the callbacks: header lines decide which response is the final
 * one, body chunks are passed on, and the tick watches for silence. The handler hears a status
 * once, before any chunk, and its refusal is kept in the Transfer while curl is made to stop.
 * After the transfer, httpGet reads that state together with curl's result code to pick the
 * outcome.
 */
#include "llm/http_get.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/build_info.h"
#include "base/text.h"

namespace vk {
namespace {

using Clock = std::chrono::steady_clock;

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void initCurlOnce() {
    // Concurrent first callers wait here until one of them has finished the global setup, so no
    // handle is made before it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer knows while curl calls back.
struct Transfer {
    CURL* curl = nullptr;
    HttpBodyHandler& handler;
    bool redirectPending = false;  // the response being read names a Location
    // Set just before onStatus is called, even if that refuses. It holds the handler to one status
    // and later tells a broken body from a missing response.
    bool headDelivered = false;
    std::optional<std::string> refusal;  // the handler's message, if it ended the transfer
    std::chrono::seconds stallLimit;
    // Moved forward by each header line and body chunk. It starts when the Transfer is made, so
    // time spent connecting counts as silence too.
    Clock::time_point lastActivity = Clock::now();
    // Marks an abort as onTick's own, since curl's result code says only that a callback ended the
    // transfer.
    bool stalled = false;

    // Passes curl's latest response code to the handler. False means that refusal is set and the
    // calling callback has to stop the transfer.
    bool deliverHead() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        headDelivered = true;
        if (auto accepted = handler.onStatus(status); !accepted) {
            refusal = accepted.error();
            return false;
        }
        return true;
    }
};

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.lastActivity = Clock::now();
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    // A status line opens each response in a chain, so a Location seen in the previous one no
    // longer counts.
    if (startsWithIgnoringCase(line, "HTTP/")) {
        transfer.redirectPending = false;
    } else if (startsWithIgnoringCase(line, "location:")) {
        transfer.redirectPending = true;
    } else if (line == "\r\n" || line == "\n") {
        // The blank line ends a header block. A 302 with a Location is skipped and the 200 after
        // it is delivered; a 304 without a Location is delivered as it is, and a 100 is passed
        // over.
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status < 200;
        const bool followed = status >= 300 && status < 400 && transfer.redirectPending;
        if (!interim && !followed && !transfer.headDelivered && !transfer.deliverHead()) {
            // Returning a count other than the length received makes curl end the transfer with an
            // error; onBody stops it the same way.
            return 0;
        }
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.lastActivity = Clock::now();
    const std::size_t length = size * count;
    // If the head was held back at the blank line, it is delivered here, so onStatus still comes
    // before the first onChunk.
    if (!transfer.headDelivered && !transfer.deliverHead()) {
        return 0;
    }
    if (auto written = transfer.handler.onChunk(data, length); !written) {
        transfer.refusal = written.error();
        return 0;
    }
    return length;
}

// Called by curl about once a second, also while nothing arrives: ends a stalled transfer.
int onTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    // With a limit of 60 seconds and the last byte at second 100, the first tick at or after
    // second 160 ends the transfer, because a nonzero return aborts it.
    if (Clock::now() - transfer.lastActivity >= transfer.stallLimit) {
        transfer.stalled = true;
        return 1;
    }
    return 0;
}

std::string clientError(CURLcode code, const char* detail, const HttpGetRequest& request,
                        bool stalled) {
    // The stall is tested first, as curl's own text would speak only of an aborted callback. A
    // connect timeout gets the same wording. After that, the detailed message is preferred to the
    // generic one for the code.
    if (stalled || code == CURLE_OPERATION_TIMEDOUT) {
        return "no data arrived for " + std::to_string(request.stallLimit.count()) + " seconds";
    }
    if (detail != nullptr && detail[0] != '\0') {
        return detail;
    }
    return curl_easy_strerror(code);
}

}  // namespace

HttpGetOutcome httpGet(const HttpGetRequest& request, HttpBodyHandler& handler) {
    initCurlOnce();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        return {HttpGetOutcome::Kind::NoResponse, "cannot start an HTTP client"};
    }
    // The values are positional and follow the order of the members; lastActivity and stalled keep
    // their defaults.
    Transfer transfer{curl.get(), handler, false, false, std::nullopt, request.stallLimit};
    // curl writes into this buffer during the transfer, so it has to live as long as the handle
    // uses it. Starting zeroed lets clientError see that no detail was given.
    char detail[CURL_ERROR_SIZE] = {};
    // An open-ended range: offset 1000 gives "1000-", from byte 1000 to the end.
    const std::string range = std::to_string(request.offset) + "-";
    const std::string agent = std::string("Vellumkite/") + build::kVersion;
    const long stall = static_cast<long>(request.stallLimit.count());

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect can name another scheme, so the limit is set for redirect targets as well as for
    // the first URL.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Keeps curl from using signals for its timeouts, which would affect the whole process when
    // several threads are running.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, stall);
    // curl leaves progress reporting off by default, and onTick would then never be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onTick);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // At offset 0 no Range header is sent, so the request is a plain one for the whole body.
    if (request.offset > 0) {
        curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
    }

    const CURLcode code = curl_easy_perform(c);
    // Looked at before the result code, because a refusal also makes curl report an error and the
    // handler's message would be lost. An HTTP error such as 404 is no curl error here; accepting
    // it or not is up to onStatus.
    if (transfer.refusal) {
        return {HttpGetOutcome::Kind::Refused, *transfer.refusal};
    }
    if (code != CURLE_OK) {
        const auto kind = transfer.headDelivered ? HttpGetOutcome::Kind::BodyFailed
                                                 : HttpGetOutcome::Kind::NoResponse;
        return {kind, clientError(code, detail, request, transfer.stalled)};
    }
    // A response without a body calls no body callback; its head still counts.
    if (!transfer.headDelivered && !transfer.deliverHead()) {
        // deliverHead returns false only after setting refusal, so there is a message to read.
        return {HttpGetOutcome::Kind::Refused, *transfer.refusal};
    }
    return {HttpGetOutcome::Kind::Complete, {}};
}

// The result is a string literal, so it is never null and needs no freeing; a code not listed,
// such as 299, gives an empty string.
const char* httpReasonPhrase(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 425:
            return "Too Early";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return "";
    }
}

}  // namespace vk
