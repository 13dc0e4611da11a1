/*
 * Shows an icon with a menu in the desktop's indicator area. create writes the icon file, builds
 * the menu and then publishes the indicator; choosing an entry calls the stored callback with that
 * entry's id. The menu items are also kept by id, so setHint can later change the shortcut shown
 * beside one, which makes create a precondition for it.
 */
#include "platform/linux/indicator_tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <fstream>

#include "base/folders.h"
#include "platform/linux/accelerator.h"

namespace vk::gtk {
namespace {

constexpr const char* kIconName = "vellumkite-tray";

// Travels with one menu item's signal handler. It points back to the tray, which must therefore
// outlive the menu.
struct ItemData {
    IndicatorTray* tray;
    std::string id;
};

}  // namespace

IndicatorTray::~IndicatorTray() {
    if (indicator_ != nullptr) {
        g_object_unref(indicator_);
    }
    // Destroying the menu also drops its items and their handler data; the unref then gives up the
    // reference taken in create.
    if (menu_ != nullptr) {
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }
}

Result<void> IndicatorTray::create(const TraySpec& def,
                                   std::function<void(const std::string&)> onSelect) {
    if (indicator_ != nullptr) {
        return fail("the tray icon already exists");
    }
    // AppIndicator takes icons by name from a folder, so the compiled-in image is written out.
    if (auto made = ensureFolder(iconFolder_); !made) {
        return fail("cannot prepare the tray icon: " + made.error());
    }
    {
        // The inner scope closes the file, so the image is complete on disk before the indicator
        // looks for it.
        std::ofstream out(iconFolder_ / (std::string(kIconName) + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(def.iconPng.data()),
                  static_cast<std::streamsize>(def.iconPng.size()));
        if (!out) {
            return fail("cannot write the tray icon");
        }
    }
    onSelect_ = std::move(onSelect);

    menu_ = gtk_menu_new();
    // Takes a reference of our own, which the destructor releases.
    g_object_ref_sink(menu_);
    for (const auto& entry : def.menu) {
        // An entry without an id becomes a separator and cannot be selected or given a hint.
        if (entry.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
        auto data = std::make_unique<ItemData>(ItemData{this, entry.id});
        // GLib owns the item data from here and frees it through the second callback when the
        // handler goes away.
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer user) {
                auto* d = static_cast<ItemData*>(user);
                d->tray->onSelect_(d->id);
            }),
            data.release(),
            [](gpointer user, GClosure*) {
                std::unique_ptr<ItemData>(static_cast<ItemData*>(user));
            },
            GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
        items_[entry.id] = item;
    }
    // GTK 3 widgets start hidden, so the items would not appear without this.
    gtk_widget_show_all(menu_);

    indicator_ = app_indicator_new_with_path(
        def.id.c_str(), kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, iconFolder_.c_str());
    if (indicator_ == nullptr) {
        return fail("cannot create the tray icon");
    }
    app_indicator_set_title(indicator_, def.tooltip.c_str());
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    // A new indicator is passive, which hides it; making it active comes last, once title and menu
    // are set.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
}

// Changes what the entry displays and grabs no key.
Result<void> IndicatorTray::setHint(const std::string& id,
                                    const std::optional<std::string>& accelerator) {
    const auto it = items_.find(id);
    if (it == items_.end()) {
        return fail("no tray entry " + id);
    }
    // The label GTK creates inside a text menu item is an accelerator label, which can draw a
    // shortcut at its end.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(it->second));
    if (label == nullptr || !GTK_IS_ACCEL_LABEL(label)) {
        return fail("the tray entry " + id + " cannot show a shortcut");
    }
    // Key 0 shows no shortcut, so an absent or unreadable accelerator clears the earlier hint and
    // still succeeds.
    guint key = 0;
    GdkModifierType modifiers{};
    if (accelerator) {
        if (auto parsed = keyCombination(*accelerator)) {
            key = parsed->keyval;
            modifiers = parsed->modifiers;
        }
    }
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    return {};
}

}  // namespace vk::gtk
