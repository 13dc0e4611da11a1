/*
 * Keeps windows in a map by label and answers their pages' scheme requests: each is matched to its
 * view's label and handed to the bridge, whose reply finishes it. Events travel the other way, as
 * script run in the views. An entry goes on close() or when GTK destroys the widget.
 */
#pragma once
// Windows by label, each a GTK window holding one WebKitGTK view of the bundle.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/linux/gobject_ptr.h"
#include "shell/bridge.h"
#include "shell/file_drops.h"
#include "shell/window_system.h"

namespace vk::gtk {

class WebViewWindows final : public WindowSystem, public FileDrops {
  public:
    WebViewWindows();
    ~WebViewWindows() override;

    // Only the pointer is kept, so the bridge must outlive its use here; until it is set, page
    // requests get a 403.
    void attachBridge(const Bridge& bridge) { bridge_ = &bridge; }

    Result<void> create(const WindowSpec& def) override;
    bool exists(const std::string& label) const override;
    void close(const std::string& label) override;
    Result<void> show(const std::string& label) override;
    Result<void> hide(const std::string& label) override;
    std::vector<std::string> shownWindows() const override;
    Result<void> unminimize(const std::string& label) override;
    Result<void> focus(const std::string& label) override;
    // Position and size are multiplied by the scale factor: at scale 2, 100,50 comes back as
    // 200,100.
    Result<WindowGeometry> geometry(const std::string& label) const override;
    std::string parentHandle(const std::string& label) const override;
    Result<void> setPosition(const std::string& label, LogicalPoint position) override;
    Result<void> setSize(const std::string& label, LogicalSize size) override;
    Result<void> startDragging(const std::string& label) override;
    void afterHiddenWindowsLeave(std::chrono::milliseconds limit,
                                 std::function<void()> then) override;
    // Inserts `?restarted` before any fragment: `a.html#x` loads as `a.html?restarted#x`.
    Result<void> restartPage(const std::string& label) override;
    void deliverEvent(const std::optional<std::string>& label, const std::string& name,
                      const Json& payload) override;
    std::optional<FileDrop> take(const std::string& window) override;

    struct Window;

  private:
    Window* find(const std::string& label) const;
    std::string labelOf(WebKitWebView* view) const;
    void serveScheme(WebKitURISchemeRequest* request);
    // Erases the entry only if it still holds this very window, so another one under the same
    // label stays.
    void forget(Window* window);

    GObjectPtr<WebKitWebContext> context_;
    const Bridge* bridge_ = nullptr;
    std::map<std::string, std::unique_ptr<Window>> windows_;
};

}  // namespace vk::gtk
