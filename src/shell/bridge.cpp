#include "shell/bridge.h"

#include "shell/page_address.h"

namespace vk {
namespace {

constexpr const char* kNotAllowed = "This window may not use Vellumkite's commands";

PageResponse textResponse(int status, std::string text) {
    return PageResponse{status, "text/plain; charset=utf-8", std::move(text), {}};
}

}  // namespace

void Bridge::request(PageRequest request, RespondFn respond) const {
    if (!isWindowLabel(request.window)) {
        respond(textResponse(403, kNotAllowed));
        return;
    }
    // Tested before the method, because commands arrive by POST and the bundle route below takes
    // GET alone.
    if (request.path.starts_with(kCommandPath)) {
        command(std::move(request), std::move(respond));
        return;
    }
    if (request.method != "GET") {
        respond(textResponse(405, "Only GET reaches the bundle"));
        return;
    }
    std::string_view path = request.path;
    // Bundle paths are relative: "/assets/main.js" is looked up as "assets/main.js", while "/"
    // becomes empty and gets the start page.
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

void Bridge::command(PageRequest request, RespondFn respond) const {
    if (request.method != "POST") {
        respond(textResponse(405, "Commands are sent with POST"));
        return;
    }
    const std::string name = request.path.substr(kCommandPath.size());
    CommandRequest command{request.window, Json::object(), std::move(request.body),
                           std::move(request.contentType)};
    if (command.contentType.starts_with("application/json")) {
        // A JSON command: the body is its argument object (an empty body: no arguments).
        const Bytes& body = *command.rawBody;
        Json args =
            body.empty() ? Json::object() : Json::parse(body.begin(), body.end(), nullptr, false);
        if (!args.is_object()) {
            respond(textResponse(422, "command " + name + ": the arguments must be an object"));
            return;
        }
        command.args = std::move(args);
        command.rawBody.reset();
        command.contentType.clear();
    }
    commands_.dispatch(name, std::move(command), [respond](CommandResult result) {
        if (!result.ok()) {
            // Failures travel as the message itself, for the page to reject with, and a code
            // word in a header where the failure has one.
            auto response = textResponse(422, result.error());
            if (!result.errorCode().empty()) {
                response.headers.emplace_back(kErrorCodeHeader, result.errorCode());
            }
            respond(std::move(response));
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
