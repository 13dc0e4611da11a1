#pragma once
// What the platform backend calls when a page talks to the host: JSON commands through
// the script-message channel, and requests to the bundle scheme (bundle files, and
// commands whose request or answer is raw bytes). Only the six labelled windows pass.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/json.h"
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

    // A JSON command from a page. `reply` runs on the main thread, exactly once.
    void command(const std::string& window, const std::string& name, Json args,
                 ReplyFn reply) const;

    // A request to the bundle scheme. `respond` runs on the main thread, exactly once.
    void request(PageRequest request, RespondFn respond) const;

  private:
    void rawCommand(PageRequest request, RespondFn respond) const;

    const CommandRegistry& commands_;
    BundleLookup bundle_;
    std::string contentPolicy_;
};

}  // namespace vk
