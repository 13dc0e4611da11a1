#include "platform/linux/main_thread.h"

#include <memory>

#include <glib.h>

namespace vk::gtk {

void invokeOnMain(Task task) {
    // Always queued, even from the main thread, so callers are never re-entered.
    // Ownership passes to GLib, which calls the destroy notify after the task ran.
    auto owned = std::make_unique<Task>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned.release(), [](gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); });
}

}  // namespace vk::gtk
