/*
 * Puts text, or HTML with a plain text alternative, on the desktop clipboard. Plain text is handed
 * to GTK to keep, while HTML is offered lazily: a heap copy stays alive and a callback answers
 * each paste in the format the other program asks for.
 */
#include "platform/linux/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <array>
#include <memory>

namespace vk::gtk {
namespace {

struct Offer {
    std::string html;
    std::string text;
};

// GTK hands these numbers back to the paste callback to tell which format is wanted.
enum Target : guint { kHtml = 1, kText = 2 };

::GtkClipboard* systemClipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

}  // namespace

Result<void> GtkClipboard::writeText(const std::string& text) {
    ::GtkClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr) {
        return fail("no clipboard is available");
    }
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // A null list with count 0 marks all formats as storable, so a clipboard manager may keep the
    // text after this process exits.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
}

Result<void> GtkClipboard::writeHtml(const std::string& html, const std::string& text) {
    ::GtkClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr) {
        return fail("no clipboard is available");
    }
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtml);
    // Adds the text formats GTK knows under one number, so a single branch serves them all.
    gtk_target_list_add_text_targets(list, kText);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);

    auto offer = std::make_unique<Offer>(Offer{html, text});
    const gboolean owned = gtk_clipboard_set_with_data(
        clipboard, targets, static_cast<guint>(count),
        [](::GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
            const auto* o = static_cast<const Offer*>(data);
            if (info == kHtml) {
                // The 8 is the unit size in bits: the HTML goes out as plain bytes, without a
                // terminating zero.
                gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                       reinterpret_cast<const guchar*>(o->html.data()),
                                       static_cast<gint>(o->html.size()));
            } else {
                gtk_selection_data_set_text(selection, o->text.c_str(),
                                            static_cast<gint>(o->text.size()));
            }
        },
        [](::GtkClipboard*, gpointer data) { std::unique_ptr<Offer>(static_cast<Offer*>(data)); },
        offer.get());
    gtk_target_table_free(targets, count);
    // GTK ignores both callbacks when the claim fails, so the offer is still owned here and is
    // freed on return.
    if (!owned) {
        return fail("another program holds the clipboard");
    }
    offer.release();  // the clear callback frees it
    return {};
}

}  // namespace vk::gtk
