#pragma once
// The tray icon through Ayatana AppIndicator, which falls back to an XEmbed status icon
// when the desktop has no StatusNotifier host.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtk/gtk.h>

#include "shell/tray.h"

typedef struct _AppIndicator AppIndicator;

namespace vk::gtk {

class IndicatorTray final : public Tray {
  public:
    explicit IndicatorTray(std::filesystem::path iconFolder) : iconFolder_(std::move(iconFolder)) {}
    ~IndicatorTray() override;

    Result<void> create(const TraySpec& def,
                        std::function<void(const std::string&)> onSelect) override;
    Result<void> setHint(const std::string& id,
                         const std::optional<std::string>& accelerator) override;

  private:
    std::filesystem::path iconFolder_;
    AppIndicator* indicator_ = nullptr;  // owned, released in the destructor
    GtkWidget* menu_ = nullptr;          // owned through a sunk reference
    std::map<std::string, GtkWidget*> items_;
    std::function<void(const std::string&)> onSelect_;
};

}  // namespace vk::gtk
