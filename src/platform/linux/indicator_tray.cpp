/*
 * Puts an icon with a menu in the desktop's tray and reports each chosen entry through one
 * callback. create() writes the icon image to a folder, builds the GTK menu and then makes an
 * indicator of a GObject subclass registered here, whose two hooks make and drop a plain status
 * icon. The indicator and that status icon open the same menu. create() also keeps each entry's
 * widget by id, which is how setHint() later finds the label to show a shortcut on, so setHint()
 * fails until create() has run.
 */
#include "platform/linux/indicator_tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <fstream>

#include "base/folders.h"
#include "platform/linux/accelerator.h"

namespace vk::gtk {
namespace {

// Serves as both the file name and the indicator's icon name, so the two must stay the same:
// create() writes "vellumkite-tray.png" and the indicator looks up "vellumkite-tray".
constexpr const char* kIconName = "vellumkite-tray";

// What a menu entry's handler needs. The tray is not owned; the destructor destroys the menu, and
// the handlers with it, before the tray is gone.
struct ItemData {
    IndicatorTray* tray;
    std::string id;
};

// An AppIndicator whose fallback status icon, for desktops without a StatusNotifier host,
// is made here. The library's own fallback names its icon once the icon is already in an
// XEmbed tray, which hides the icon's window and shows it again; GDK then thaws that
// window's updates once more than it froze them and prints a Gdk-CRITICAL on every start.
// This icon is made with its title and image, is never renamed, and stays embedded.
struct TrayIndicator {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to its
    // parent.
    AppIndicator parent;
};

struct TrayIndicatorClass {
    AppIndicatorClass parent_class;
};

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void popUpMenu(GtkStatusIcon* icon, guint button, guint32 time, AppIndicator* indicator) {
    // Without a menu the click does nothing.
    if (GtkMenu* menu = app_indicator_get_menu(indicator)) {
        gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
    }
}

// Called by the library when it needs the fallback. The reference returned here is given up in
// dropStatusIcon().
GtkStatusIcon* makeStatusIcon(AppIndicator* indicator) {
    const char* folder = app_indicator_get_icon_theme_path(indicator);
    const char* name = app_indicator_get_icon(indicator);
    // Rebuilds the path create() wrote to: the folder "/run/x/tray" gives
    // "/run/x/tray/vellumkite-tray.png".
    const std::string file = (std::filesystem::path(folder != nullptr ? folder : "") /
                              (std::string(name != nullptr ? name : kIconName) + ".png"))
                                 .string();
    GtkStatusIcon* icon = gtk_status_icon_new_from_file(file.c_str());
    if (const char* title = app_indicator_get_title(indicator); title != nullptr) {
        gtk_status_icon_set_title(icon, title);
        gtk_status_icon_set_tooltip_text(icon, title);
    }
    // A left click opens the menu as well as the usual right click.
    g_signal_connect(icon, "activate", G_CALLBACK(+[](GtkStatusIcon* self, gpointer user) {
                         // "activate" carries neither button nor time, so button 1 and the current
                         // event's time stand in.
                         popUpMenu(self, 1, gtk_get_current_event_time(),
                                   static_cast<AppIndicator*>(user));
                     }),
                     indicator);
    g_signal_connect(icon, "popup-menu",
                     G_CALLBACK(+[](GtkStatusIcon* self, guint button, guint time, gpointer user) {
                         popUpMenu(self, button, time, static_cast<AppIndicator*>(user));
                     }),
                     indicator);
    return icon;
}

// A StatusNotifier host appeared: the indicator shows there instead.
void dropStatusIcon(AppIndicator* indicator, GtkStatusIcon* icon) {
    // Both handlers were connected with the indicator as their data, so one call removes both.
    g_signal_handlers_disconnect_by_data(icon, indicator);
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

GType trayIndicatorType() {
    // The static makes the registration run once; GLib refuses a second type of the same name.
    static const GType type = g_type_register_static_simple(
        APP_INDICATOR_TYPE, "VellumkiteTrayIndicator", sizeof(TrayIndicatorClass),
        [](gpointer klass, gpointer) {
            auto* indicatorClass = static_cast<AppIndicatorClass*>(klass);
            indicatorClass->fallback = makeStatusIcon;
            indicatorClass->unfallback = dropStatusIcon;
        },
        sizeof(TrayIndicator), nullptr, GTypeFlags{});
    return type;
}

}  // namespace

IndicatorTray::~IndicatorTray() {
    // The indicator goes first because it uses the menu. Destroying the menu drops its handlers,
    // which frees their ItemData; our own reference keeps the pointer valid until the unref.
    if (indicator_ != nullptr) {
        g_object_unref(indicator_);
    }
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
        // The inner block closes the file, so the image is flushed before the indicator is pointed
        // at it.
        std::ofstream out(iconFolder_ / (std::string(kIconName) + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(def.iconPng.data()),
                  static_cast<std::streamsize>(def.iconPng.size()));
        if (!out) {
            return fail("cannot write the tray icon");
        }
    }
    onSelect_ = std::move(onSelect);

    menu_ = gtk_menu_new();
    // A new widget's reference is floating. Sinking it makes it ours, whatever the indicator does
    // with its own.
    g_object_ref_sink(menu_);
    for (const auto& entry : def.menu) {
        // An empty id means a separator, which is not entered in items_ and so can have no hint.
        if (entry.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
        auto data = std::make_unique<ItemData>(ItemData{this, entry.id});
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer user) {
                auto* d = static_cast<ItemData*>(user);
                d->tray->onSelect_(d->id);
            }),
            data.release(),
            [](gpointer user, GClosure*) {
                // The connection owns the data from release() on; GLib calls this when the handler
                // goes away.
                std::unique_ptr<ItemData>(static_cast<ItemData*>(user));
            },
            GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
        items_[entry.id] = item;
    }
    gtk_widget_show_all(menu_);

    // Made with g_object_new because the library's own constructor would build its own type,
    // without the hooks above.
    indicator_ = static_cast<AppIndicator*>(
        g_object_new(trayIndicatorType(), "id", def.id.c_str(), "category", "ApplicationStatus",
                     "icon-name", kIconName, "icon-theme-path", iconFolder_.c_str(), nullptr));
    if (indicator_ == nullptr) {
        return fail("cannot create the tray icon");
    }
    app_indicator_set_title(indicator_, def.tooltip.c_str());
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    // An indicator starts out passive, that is hidden, so it is switched on last, with title and
    // menu in place.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
}

Result<void> IndicatorTray::setHint(const std::string& id,
                                    const std::optional<std::string>& accelerator) {
    const auto it = items_.find(id);
    if (it == items_.end()) {
        return fail("no tray entry " + id);
    }
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(it->second));
    if (label == nullptr || !GTK_IS_ACCEL_LABEL(label)) {
        return fail("the tray entry " + id + " cannot show a shortcut");
    }
    // Key 0 shows no shortcut, so a missing accelerator, or one that does not parse, clears the
    // hint and still succeeds.
    guint key = 0;
    GdkModifierType modifiers{};
    if (accelerator) {
        if (auto parsed = keyCombination(*accelerator)) {
            key = parsed->keyval;
            modifiers = parsed->modifiers;
        }
    }
    // This changes the text shown beside the label; it binds no key.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    return {};
}

}  // namespace vk::gtk
