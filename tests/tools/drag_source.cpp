// Test tool: a small window that offers one file for dragging, the way a file manager does:
// dragging from it and letting go over another window drops the file's address there
// (text/uri-list). The window is titled "Drag source" and sits at the top left.
// Usage: drag_source FILE
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void giveFile(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer uri) {
    gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
    std::fprintf(stderr, "drag_source: asked for %u\n", info);
    if (info == 0) {
        gtk_selection_data_set_uris(data, uris);
    } else {
        gtk_selection_data_set_text(data, static_cast<gchar*>(uri), -1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source FILE\n");
        return 2;
    }
    GError* error = nullptr;
    gchar* absolute = g_canonicalize_filename(argv[1], nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
    g_free(absolute);
    if (uri == nullptr) {
        std::fprintf(stderr, "drag_source: %s\n", error->message);
        g_error_free(error);
        return 1;
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(area), gtk_label_new("file"));
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0},
                                {const_cast<gchar*>("text/plain"), 0, 1}};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 2, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(giveFile), uri);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    g_free(uri);
    return 0;
}
