#pragma once
// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), where
// a Wayland desktop offers it: the shortcuts are bound in a portal session, the desktop may
// confirm or change the keys in a dialog of its own, and a press arrives as the portal's
// Activated signal. Over the session bus, through GIO's GDBus.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/global_shortcuts.h"

namespace vk::gtk {

// Whether the session bus's portal offers global shortcuts (asks it once, synchronously).
bool portalOffersGlobalShortcuts();

// "Control+Shift+G" as the portal's trigger text, "CTRL+SHIFT+g"; empty when the text names
// no combination.
std::string portalTrigger(const std::string& accelerator);

class PortalGlobalShortcuts final : public GlobalShortcuts {
  public:
    PortalGlobalShortcuts();
    ~PortalGlobalShortcuts() override;
    PortalGlobalShortcuts(const PortalGlobalShortcuts&) = delete;
    PortalGlobalShortcuts& operator=(const PortalGlobalShortcuts&) = delete;

    Result<void> add(const std::string& accelerator, std::function<void()> onPress) override;
    Result<void> addNamed(const std::string& id, const std::string& description,
                          const std::string& accelerator, std::function<void()> onPress) override;
    void removeAll() override;
    bool desktopBindsKeys() const override { return true; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk::gtk
