/*
 * Offers text, or HTML with a plain text alternative, on the system clipboard and tells whether
 * the latest write is still held. Writing only registers an offer with copies of both strings; GTK
 * calls back for the data when a format is requested. The callbacks reach the write counter and
 * the held flag through shared ownership, so an offer can outlive the object that made it.
 */
#include "platform/linux/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <memory>

namespace vk::gtk {
namespace {

struct Offer {
    std::string html;
    std::string text;
    std::uint64_t write = 0;
    std::shared_ptr<GtkClipboard::Ownership> ownership;
};

enum Target : guint { kHtml = 1, kText = 2 };

::GtkClipboard* systemClipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

}  // namespace

GtkClipboard::GtkClipboard() : ownership_(std::make_shared<Ownership>()) {}

Result<void> GtkClipboard::writeText(const std::string& text) {
    return offer({}, text, false);
}

Result<void> GtkClipboard::writeHtml(const std::string& html, const std::string& text) {
    return offer(html, text, true);
}

std::optional<std::uint64_t> GtkClipboard::heldWrite() const {
    if (!ownership_->held) {
        return std::nullopt;
    }
    return ownership_->writes;
}

Result<void> GtkClipboard::offer(const std::string& html, const std::string& text, bool withHtml) {
    ::GtkClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr) {
        return fail("no clipboard is available");
    }
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (withHtml) {
        gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtml);
    }
    gtk_target_list_add_text_targets(list, kText);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);

    // The number is taken before GTK clears the previous offer, so that clearing it
    // leaves the new one's ownership alone.
    const std::uint64_t write = ++ownership_->writes;
    // Nothing counts as held until GTK accepts the new offer, so a refused write leaves heldWrite
    // empty. With write 1 held, a second write sets the counter to 2 and held to false; clearing
    // offer 1 compares 1 with 2 and changes nothing; then held becomes true.
    ownership_->held = false;
    auto offered = std::make_unique<Offer>(Offer{html, text, write, ownership_});
    const gboolean owned = gtk_clipboard_set_with_data(
        clipboard, targets, static_cast<guint>(count),
        [](::GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
            const auto* o = static_cast<const Offer*>(data);
            // The info number is the one its target was listed with. HTML goes out as raw bytes, 8
            // bits a unit, while text goes through GTK's conversion to the encoding requested.
            if (info == kHtml) {
                gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                       reinterpret_cast<const guchar*>(o->html.data()),
                                       static_cast<gint>(o->html.size()));
            } else {
                gtk_selection_data_set_text(selection, o->text.c_str(),
                                            static_cast<gint>(o->text.size()));
            }
        },
        [](::GtkClipboard*, gpointer data) {
            std::unique_ptr<Offer> o(static_cast<Offer*>(data));
            if (o->ownership->writes == o->write) {
                o->ownership->held = false;
            }
        },
        offered.get());
    gtk_target_table_free(targets, count);
    // When GTK refuses the offer it calls neither callback, so the offer still belongs to this
    // function and is freed on return.
    if (!owned) {
        return fail("another program holds the clipboard");
    }
    offered.release();  // the clear callback frees it
    ownership_->held = true;
    if (!withHtml) {
        // Plain text stays on the clipboard after Vellumkite quits, where a clipboard
        // manager keeps it.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    }
    return {};
}

}  // namespace vk::gtk
