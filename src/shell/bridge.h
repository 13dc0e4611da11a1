#pragma once
// What the platform backend calls when a page talks to the host: every request a page makes
// to the bundle's scheme, for bundle files and for commands. A command is a POST to
// /__command/NAME whose body is its JSON argument object (Content-Type application/json)
// or raw bytes (any other type); it answers with JSON, or with raw bytes of their own type,
// and fails with status 422 and the message as plain text. Only the six labelled windows
// pass.
//
// Commands deliberately avoid the webview's script-message channel: that channel turns every
// message into a value of a script engine inside the host process, and that engine's
// clean-up, a few seconds after the pages fall quiet, crashed the host whenever a command
// had been answered late (a model run of several seconds). Requests to the scheme carry
// plain bytes, so the host runs no script engine at all.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "shell/bundle.h"
#include "shell/command_registry.h"

namespace vk {

struct PageRequest {
    std::string window;  // label of the requesting window
    std::string method;  // "GET", "POST", ...
    std::string path;    // path part of the address, e.g. "/index.html"
    std::string contentType;
    Bytes body;
};

// A failed command's code word, for the failures a page tells apart; absent for the others.
inline constexpr const char* kErrorCodeHeader = "Vellumkite-Error-Code";

struct PageResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using RespondFn = std::function<void(PageResponse)>;

class Bridge {
  public:
    Bridge(const CommandRegistry& commands, BundleLookup bundle, std::string contentPolicy)
        : commands_(commands),
          bundle_(std::move(bundle)),
          contentPolicy_(std::move(contentPolicy)) {}

    // A request to the bundle scheme. `respond` runs on the main thread, exactly once.
    void request(PageRequest request, RespondFn respond) const;

  private:
    void command(PageRequest request, RespondFn respond) const;

    const CommandRegistry& commands_;
    BundleLookup bundle_;
    std::string contentPolicy_;
};

}  // namespace vk
