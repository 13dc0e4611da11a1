#include "shell/bridge.h"

#include "shell/page_address.h"

namespace vk {
namespace {

constexpr const char* kNotAllowed = "This window may not use Vellumkite's commands";

PageResponse textResponse(int status, std::string text) {
    return PageResponse{status, "text/plain; charset=utf-8", std::move(text), {}};
}

}  // namespace

void Bridge::command(const std::string& window, const std::string& name, Json args,
                     ReplyFn reply) const {
    if (!isWindowLabel(window)) {
        reply(fail(kNotAllowed));
        return;
    }
    commands_.dispatch(name, CommandRequest{window, std::move(args), std::nullopt, {}},
                       [name, reply = std::move(reply)](CommandResult result) {
                           if (result.ok() && result.value().bytes) {
                               reply(fail(name + " answers with raw bytes; fetch it instead"));
                               return;
                           }
                           reply(std::move(result));
                       });
}

void Bridge::request(PageRequest request, RespondFn respond) const {
    if (!isWindowLabel(request.window)) {
        respond(textResponse(403, kNotAllowed));
        return;
    }
    if (request.path.starts_with(kCommandPath)) {
        rawCommand(std::move(request), std::move(respond));
        return;
    }
    if (request.method != "GET") {
        respond(textResponse(405, "Only GET reaches the bundle"));
        return;
    }
    std::string_view path = request.path;
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        path = "index.html";
    }
    const auto file = bundle_(path);
    if (!file) {
        respond(textResponse(404, "Not in the bundle: " + std::string(path)));
        return;
    }
    PageResponse response{200, std::string(file->mimeType), std::string(file->bytes), {}};
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (file->mimeType.starts_with("text/html")) {
        response.headers.emplace_back("Content-Security-Policy", contentPolicy_);
    }
    respond(std::move(response));
}

void Bridge::rawCommand(PageRequest request, RespondFn respond) const {
    if (request.method != "POST") {
        respond(textResponse(405, "Commands are sent with POST"));
        return;
    }
    const std::string name = request.path.substr(kCommandPath.size());
    CommandRequest command{request.window, Json::object(), std::move(request.body),
                           std::move(request.contentType)};
    commands_.dispatch(name, std::move(command), [respond](CommandResult result) {
        if (!result.ok()) {
            // Failures travel as the message itself, for the page to reject with.
            respond(textResponse(422, result.error()));
            return;
        }
        auto& output = result.value();
        if (output.bytes) {
            respond(PageResponse{200,
                                 output.contentType,
                                 std::string(output.bytes->begin(), output.bytes->end()),
                                 {}});
        } else {
            respond(PageResponse{200, "application/json", dumpJson(output.value), {}});
        }
    });
}

}  // namespace vk
