#pragma once
// Windows by label, each a GTK window holding one WebKitGTK view of the bundle.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/linux/gobject_ptr.h"
#include "shell/bridge.h"
#include "shell/window_system.h"

namespace vk::gtk {

// The script context a command's answer is built in. WebKit turns every page message into a
// value of one shared context of its own, lets that context go after some idle seconds and
// makes a new one for the next message; it expects answers to be built in that same shared
// context. An answer that held on to its message's context across a slow command (a model
// run) kept a retired context alive beside its successor, and the script engine's clean-up
// of the two later crashed the process. So nothing here owns a context: an answer is built
// in the context of the latest message while WebKit still keeps it, and otherwise in one of
// its own that lives only for that answer, as WebKit's own next context would.
class ReplyContext {
  public:
    ReplyContext();
    ~ReplyContext();
    ReplyContext(const ReplyContext&) = delete;
    ReplyContext& operator=(const ReplyContext&) = delete;

    void noteMessage(JSCValue* message);
    GObjectPtr<JSCContext> forReply();

  private:
    GWeakRef latest_;
};

class WebViewWindows final : public WindowSystem {
  public:
    WebViewWindows();
    ~WebViewWindows() override;

    void attachBridge(const Bridge& bridge) { bridge_ = &bridge; }

    Result<void> create(const WindowSpec& def) override;
    bool exists(const std::string& label) const override;
    void close(const std::string& label) override;
    Result<void> show(const std::string& label) override;
    Result<void> unminimize(const std::string& label) override;
    Result<void> focus(const std::string& label) override;
    Result<WindowGeometry> geometry(const std::string& label) const override;
    Result<void> setPosition(const std::string& label, LogicalPoint position) override;
    Result<void> setSize(const std::string& label, LogicalSize size) override;
    void deliverEvent(const std::optional<std::string>& label, const std::string& name,
                      const Json& payload) override;

    struct Window;

  private:
    Window* find(const std::string& label) const;
    std::string labelOf(WebKitWebView* view) const;
    void serveScheme(WebKitURISchemeRequest* request);
    void forget(Window* window);

    GObjectPtr<WebKitWebContext> context_;
    ReplyContext replyContext_;
    const Bridge* bridge_ = nullptr;
    std::map<std::string, std::unique_ptr<Window>> windows_;
};

}  // namespace vk::gtk
