#include "platform/linux/webview_windows.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <libsoup/soup.h>
#include <cstdio>

#include <optional>
#include <utility>
#include <vector>

#include "base/log.h"
#include "platform/linux/backdrop.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/screen_settle.h"
#include "shell/page_address.h"

namespace vk::gtk {
namespace {

// Blocks until the stream ends. A read returns 0 at the end and a negative number on error, and
// both stop the loop, so a failed read yields the bytes received so far. A body of 150 KiB takes
// at least three reads with data and one more that returns 0.
Bytes readAll(GInputStream* stream) {
    Bytes bytes;
    if (stream == nullptr) {
        return bytes;
    }
    guint8 buffer[64 * 1024];
    while (true) {
        const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void finishRequest(WebKitURISchemeRequest* request, const PageResponse& response) {
    // g_bytes_new copies the body, so the response may be destroyed while WebKit is still reading.
    // The stream then holds its own reference to the bytes, which is why ours is dropped right
    // away.
    GBytes* body = g_bytes_new(response.body.data(), response.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
    g_bytes_unref(body);
    GObjectPtr<WebKitURISchemeResponse> reply(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(reply.get(), response.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    // Applied after the two defaults so that the response wins: one that brings its own
    // Cache-Control replaces no-store.
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    // Takes ownership of the headers, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

// Keeps a view on the bundle. TRUE tells WebKit that the decision was made here; FALSE leaves it
// to the default handling, which is where bundle addresses and the remaining decision types, such
// as responses, end up. A navigation without an address is refused like a foreign one.
gboolean refuseForeignNavigation(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri == nullptr || !isBundleUrl(uri)) {
            log::error("refused a navigation away from the bundle");
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

// Answering the create signal with null means no view is made for a page that asks for a new
// window, should such a request get past the policy handler.
GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

// Floating windows draw their own card. Without a compositor transparent pixels turn
// black, so the view keeps its opaque background and the page is told to fill it.
void makeTransparent(GtkWidget* widget, WebKitWebView* view, WebKitUserContentManager* contents) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual == nullptr || !gdk_screen_is_composited(screen)) {
        // The script has to be registered before the page is loaded, since it runs at document
        // start; that way the class is there before the page's own scripts run. The content
        // manager keeps its own reference, so ours is released below.
        WebKitUserScript* opaque =
            webkit_user_script_new("document.documentElement.classList.add('is-opaque');",
                                   WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(contents, opaque);
        webkit_user_script_unref(opaque);
        return;
    }
    // The visual counts only if set before the widget is realized, so create() calls this before
    // it shows the window. App-paintable stops GTK from painting its own background behind the
    // view.
    gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
}

// A window with a backdrop shows its page over the picture, from the first frame: the view
// is transparent and the page knows it (class `has-backdrop`) before it first paints. The
// window takes an alpha channel where the screen has one, as a view drawn transparent over
// other widgets asks; every pixel of it stays opaque, compositor or not.
void showPageOverBackdrop(GtkWidget* widget, WebKitWebView* view,
                          WebKitUserContentManager* contents) {
    WebKitUserScript* marked =
        webkit_user_script_new("document.documentElement.classList.add('has-backdrop');",
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contents, marked);
    webkit_user_script_unref(marked);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
        gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
}

// Takes the whole keyboard for the window once it is on screen. GDK's seat grab is refused
// while the shortcut that opened the window is still held; the core grab is not.
gboolean grabKeyboardWhenMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    GdkWindow* window = gtk_widget_get_window(widget);
    // Outside X11, as on Wayland, there is no core grab to make and the window opens without one.
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        return FALSE;
    }
    GdkDisplay* display = gdk_window_get_display(window);
    // An X error, for instance when the window vanishes in the meantime, would by default end the
    // process. The trap swallows it, and a refused grab merely leaves the window without the whole
    // keyboard.
    gdk_x11_display_error_trap_push(display);
    XGrabKeyboard(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(window), True,
                  GrabModeAsync, GrabModeAsync, CurrentTime);
    gdk_x11_display_error_trap_pop_ignored(display);
    gtk_window_present(GTK_WINDOW(widget));
    return FALSE;
}

}  // namespace

struct WebViewWindows::Window {
    WebViewWindows& owner;
    std::string label;
    std::string page;             // the bundle address it was created with
    GtkWidget* widget = nullptr;  // the toplevel; GTK owns it until we destroy it
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> contents;
    CairoSurfacePtr backdrop;  // painted under the page; outlives the widget that paints it
    // Where the window was when it was hidden, to come back there: a window placed by the
    // toolkit (centred) would otherwise be placed anew.
    std::optional<std::pair<int, int>> hiddenAt;

    // The last press of a mouse button on the page, as the window manager needs it to start
    // a move; dropped when its release reaches the page.
    struct Press {
        guint button = 0;
        guint32 time = 0;
        double rootX = 0;
        double rootY = 0;
    };
    std::optional<Press> press;

    // Files dragged here from other programs. WebKit asks the dragging program for its data
    // while the pointer moves over the view and does not pass dropped files on to the page,
    // so the view's uri-list data is watched here; once let go it is kept for the page to
    // take (see FileDrops). Only windows whose description asks for dropped files watch.
    GdkDragContext* drag = nullptr;  // the drag whose data `offered` is; compared only
    std::optional<std::string> offered;
    bool letGoBeforeData = false;
    std::optional<FileDrop> dropped;

    Window(WebViewWindows& o, std::string l) : owner(o), label(std::move(l)) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ~Window() {
        if (contents) {
            g_signal_handlers_disconnect_by_data(contents.get(), this);
        }
        if (widget != nullptr) {
            // Disconnected first, so that destroying the widget does not run onDestroy() and call
            // back into the owner from a destructor. When GTK began the destruction itself,
            // onDestroy() has already cleared the pointer and this block is skipped.
            g_signal_handlers_disconnect_by_data(widget, this);
            gtk_widget_destroy(widget);
        }
    }

    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
        // Double and triple clicks arrive through the same signal with other event types, in
        // addition to the plain presses; only the plain ones are recorded.
        if (event->type == GDK_BUTTON_PRESS) {
            static_cast<Window*>(data)->press =
                Press{event->button, event->time, event->x_root, event->y_root};
        }
        return FALSE;  // the page gets the press as well
    }

    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<Window*>(data);
        // Only the recorded button clears the record. With button 1 pressed and then button 3, the
        // record holds 3: releasing 1 leaves it, releasing 3 drops it.
        if (self->press && self->press->button == event->button) {
            self->press.reset();
        }
        return FALSE;
    }

    // Runs before WebKit's own handler, which still gets the data.
    static void onDragData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                           guint, guint, gpointer self) {
        // Null when the data is not a list of addresses; what was noted before then stays as it
        // is.
        gchar** uris = data != nullptr ? gtk_selection_data_get_uris(data) : nullptr;
        if (uris == nullptr) {
            return;
        }
        std::string list;
        for (gchar** uri = uris; *uri != nullptr; ++uri) {
            list.append(*uri).append("\r\n");
        }
        g_strfreev(uris);
        auto* window = static_cast<Window*>(self);
        // Worked out before the fields below are overwritten. Data completes a drop only if that
        // same drag was let go while waiting; data of another drag is merely noted as offered.
        const bool letGo = window->letGoBeforeData && window->drag == context;
        window->drag = context;
        window->offered = std::move(list);
        window->letGoBeforeData = false;
        if (letGo) {
            window->keepDrop();
        }
    }

    // The data and the drop can come in either order. If this drag's data is already here, the
    // drop is kept at once; otherwise letGoBeforeData is set and onDragData() finishes the job.
    static gboolean onDragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint,
                               gpointer self) {
        auto* window = static_cast<Window*>(self);
        if (window->drag == context && window->offered) {
            window->keepDrop();
        } else {
            // The data is asked for only now; it is kept when it arrives.
            window->drag = context;
            // Whatever is noted here came from an earlier drag and must not pass for this one's
            // files.
            window->offered.reset();
            window->letGoBeforeData = true;
        }
        return FALSE;  // WebKit handles the drop for the page as usual
    }

    // Needs offered to be filled, which both callers make sure of. A new drop replaces one the
    // page has not taken yet. Clearing the drag pointer keeps a later context that happens to get
    // the same address from being mistaken for this one.
    void keepDrop() {
        dropped = FileDrop{std::move(*offered), std::chrono::steady_clock::now()};
        offered.reset();
        drag = nullptr;
    }

    // WebKit runs the file chooser itself. Some window managers leave no window with the
    // keyboard once a dialog closes (Openbox does so for these windows), and keys such as
    // Ctrl+O went nowhere until the user clicked the page; so the window takes the
    // keyboard back when WebKit lets the finished request go.
    static gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request,
                                     gpointer self) {
        GtkWidget* widget = static_cast<Window*>(self)->widget;
        if (widget != nullptr) {
            g_object_weak_ref(
                G_OBJECT(request),
                [](gpointer data, GObject*) {
                    GObjectPtr<GtkWidget> kept(static_cast<GtkWidget*>(data));
                    if (gtk_widget_get_visible(kept.get())) {
                        gtk_window_present(GTK_WINDOW(kept.get()));
                    }
                },
                g_object_ref(widget));
        }
        return FALSE;  // WebKit shows its own dialog
    }

    // The web process behind the view ended without being asked to (a crash, the memory
    // limit, a kill): the view stays, blank, until its page is loaded again.
    static void onProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            return;
        }
        auto* self = static_cast<Window*>(data);
        log::debug(std::string("the page of the ") + self->label + " window ended: " +
                   (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                                       : "its process died"));
        // The listener may close this window; it runs once this signal has returned.
        const std::string label = self->label;
        WebViewWindows* owner = &self->owner;
        invokeOnMain([owner, label] {
            if (owner->find(label) != nullptr) {
                owner->notifyPageEnded(label);
            }
        });
    }

    static void onDestroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<Window*>(data);
        // Must be cleared before forget(), which may delete this Window: its destructor would
        // otherwise destroy the widget a second time. Nothing may use self after that call.
        self->widget = nullptr;  // already on its way out
        self->owner.forget(self);
    }
};

WebViewWindows::WebViewWindows() : context_(webkit_web_context_new()) {
    // Must happen before the first web process starts.
    webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The callback gets a plain pointer to this object and no destroy notify, so the object has to
    // outlive the requests the context serves.
    webkit_web_context_register_uri_scheme(
        context_.get(), kAppScheme,
        [](WebKitURISchemeRequest* request, gpointer data) {
            static_cast<WebViewWindows*>(data)->serveScheme(request);
        },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    // Lets WebKit treat bundle pages as a secure origin, as it does pages loaded over https.
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
}

// Defaulted here rather than in the header because destroying the map's entries needs the complete
// Window type.
WebViewWindows::~WebViewWindows() = default;

// The pointer still belongs to the map and is good only until the entry is erased; null means the
// label is unknown.
WebViewWindows::Window* WebViewWindows::find(const std::string& label) const {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Compares views one by one. The result is empty for a view no longer in the map, such as that of
// a page whose window close() has just taken out but not yet destroyed.
std::string WebViewWindows::labelOf(WebKitWebView* view) const {
    for (const auto& [label, window] : windows_) {
        if (window->view == view) {
            return label;
        }
    }
    return {};
}

void WebViewWindows::forget(Window* window) {
    const auto it = windows_.find(window->label);
    // The label alone is not enough: after close() frees it, create() may have given it to a new
    // window, whose entry must survive the old one's destruction.
    if (it != windows_.end() && it->second.get() == window) {
        // Copied because erasing the entry deletes the window that holds the label. The notice
        // goes out last, so whoever hears it finds the label free.
        const std::string label = window->label;
        windows_.erase(it);
        notifyWindowGone(label);
    }
}

Result<void> WebViewWindows::create(const WindowSpec& def) {
    if (find(def.label) != nullptr) {
        return fail("a window labelled " + def.label + " already exists");
    }
    auto window = std::make_unique<Window>(*this, def.label);
    window->page = def.page;

    // Pages reach the host only through requests to the bundle's scheme; no script-message
    // handler is registered (see shell/bridge.h for why).
    window->contents.reset(webkit_user_content_manager_new());

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
        "enable-write-console-messages-to-stdout", log::debugEnabled() ? TRUE : FALSE, nullptr);
    window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", window->contents.get(),
                                                "settings", settings, nullptr));
    g_object_unref(settings);
    g_signal_connect(window->view, "decide-policy", G_CALLBACK(refuseForeignNavigation), nullptr);
    g_signal_connect(window->view, "create", G_CALLBACK(refuseNewWindow), nullptr);
    g_signal_connect(window->view, "run-file-chooser", G_CALLBACK(Window::onRunFileChooser),
                     window.get());
    g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(Window::onProcessEnded),
                     window.get());
    g_signal_connect(window->view, "button-press-event", G_CALLBACK(Window::onButtonPress),
                     window.get());
    g_signal_connect(window->view, "button-release-event", G_CALLBACK(Window::onButtonRelease),
                     window.get());

    if (def.fileDropToPage) {
        g_signal_connect(window->view, "drag-data-received", G_CALLBACK(Window::onDragData),
                         window.get());
        g_signal_connect(window->view, "drag-drop", G_CALLBACK(Window::onDragDrop), window.get());
    }

    window->widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    gtk_window_set_title(gtkWindow, def.title.c_str());
    if (def.size) {
        gtk_window_set_default_size(gtkWindow, static_cast<int>(def.size->width),
                                    static_cast<int>(def.size->height));
        if (!def.resizable) {
            // A fixed-size window takes its size from its content's request.
            gtk_widget_set_size_request(GTK_WIDGET(window->view), static_cast<int>(def.size->width),
                                        static_cast<int>(def.size->height));
        }
    }
    if (def.minSize) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(def.minSize->width);
        hints.min_height = static_cast<int>(def.minSize->height);
        gtk_window_set_geometry_hints(gtkWindow, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (def.position) {
        gtk_window_move(gtkWindow, static_cast<int>(def.position->x),
                        static_cast<int>(def.position->y));
    } else {
        gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(gtkWindow, def.decorated);
    gtk_window_set_resizable(gtkWindow, def.resizable);
    gtk_window_set_keep_above(gtkWindow, def.alwaysOnTop);
    gtk_window_set_skip_taskbar_hint(gtkWindow, def.skipTaskbar);
    gtk_window_set_skip_pager_hint(gtkWindow, def.skipTaskbar);
    gtk_window_set_accept_focus(gtkWindow, def.takesFocus);
    gtk_window_set_focus_on_map(gtkWindow, def.takesFocus);
    if (def.backdrop && def.backdrop->picture) {
        window->backdrop = dimmedSurface(*def.backdrop->picture, def.backdrop->dim);
    }
    if (window->backdrop) {
        showPageOverBackdrop(window->widget, window->view, window->contents.get());
        const int width = def.size ? static_cast<int>(def.size->width) : -1;
        const int height = def.size ? static_cast<int>(def.size->height) : -1;
        GtkWidget* layers = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(layers),
                          backdropWidget(window->backdrop.get(), width, height));
        gtk_overlay_add_overlay(GTK_OVERLAY(layers), GTK_WIDGET(window->view));
        gtk_widget_show_all(layers);
        gtk_container_add(GTK_CONTAINER(window->widget), layers);
    } else {
        if (def.transparent) {
            makeTransparent(window->widget, window->view, window->contents.get());
        }
        gtk_container_add(GTK_CONTAINER(window->widget), GTK_WIDGET(window->view));
    }
    g_signal_connect(window->widget, "destroy", G_CALLBACK(Window::onDestroy), window.get());
    if (def.grabsKeyboard) {
        g_signal_connect(window->widget, "map-event", G_CALLBACK(grabKeyboardWhenMapped), nullptr);
    }

    webkit_web_view_load_uri(window->view, bundleUrl(def.page).c_str());
    gtk_widget_show(GTK_WIDGET(window->view));
    if (def.visible) {
        gtk_widget_show(window->widget);
        if (def.takesFocus) {
            gtk_window_present(gtkWindow);
        }
    }
    windows_.emplace(def.label, std::move(window));
    return {};
}

bool WebViewWindows::exists(const std::string& label) const {
    return find(label) != nullptr;
}

void WebViewWindows::close(const std::string& label) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) {
        return;
    }
    // The page asking may be the one closing: hide now, destroy once its call returned.
    std::shared_ptr<Window> closing(std::move(it->second));
    // From here on the label can be used again, although the old widget still exists.
    windows_.erase(it);
    notifyWindowGone(label);
    if (closing->widget != nullptr) {
        gtk_widget_hide(closing->widget);
    }
    // The empty task is there for what it captures: once this function returns, it holds the last
    // reference, and the Window is destroyed when GLib frees the task on a later turn of the main
    // loop.
    invokeOnMain([closing] {});
}

Result<void> WebViewWindows::show(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    if (const auto at = std::exchange(window->hiddenAt, std::nullopt)) {
        gtk_window_move(GTK_WINDOW(window->widget), at->first, at->second);
    }
    gtk_widget_show(window->widget);
    return {};
}

Result<void> WebViewWindows::hide(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    if (gtk_widget_get_visible(window->widget)) {
        int x = 0;
        int y = 0;
        gtk_window_get_position(GTK_WINDOW(window->widget), &x, &y);
        window->hiddenAt = std::pair{x, y};
        gtk_widget_hide(window->widget);
    }
    return {};
}

std::vector<std::string> WebViewWindows::shownWindows() const {
    std::vector<std::string> shown;
    for (const auto& [label, window] : windows_) {
        if (window->widget == nullptr || !gtk_widget_get_mapped(window->widget)) {
            continue;
        }
        GdkWindow* gdkWindow = gtk_widget_get_window(window->widget);
        const GdkWindowState state =
            gdkWindow != nullptr ? gdk_window_get_state(gdkWindow) : GDK_WINDOW_STATE_WITHDRAWN;
        if ((state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) == 0) {
            shown.push_back(label);
        }
    }
    return shown;
}

Result<void> WebViewWindows::unminimize(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    gtk_window_deiconify(GTK_WINDOW(window->widget));
    return {};
}

Result<void> WebViewWindows::focus(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    // Presenting also shows a hidden window, so no show() is needed first.
    gtk_window_present(GTK_WINDOW(window->widget));
    return {};
}

std::string WebViewWindows::parentHandle(const std::string& label) const {
    Window* window = find(label);
    if (window == nullptr || !gtk_widget_get_visible(window->widget)) {
        return {};
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(window->widget);
    if (gdkWindow == nullptr || !GDK_IS_X11_WINDOW(gdkWindow)) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx",
                  static_cast<unsigned long>(gdk_x11_window_get_xid(gdkWindow)));
    return text;
}

// GTK answers in logical pixels, and multiplying by the scale gives physical ones: at scale 2, a
// window at (100, 50) of 300 by 200 is reported at (200, 100) with 600 by 400. setPosition() and
// setSize() take logical values, so divide by the scale before passing these back.
Result<WindowGeometry> WebViewWindows::geometry(const std::string& label) const {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    const int scale = gtk_widget_get_scale_factor(window->widget);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(gtkWindow, &x, &y);
    gtk_window_get_size(gtkWindow, &width, &height);
    return WindowGeometry{
        static_cast<double>(scale), {x * scale, y * scale}, {width * scale, height * scale}};
}

Result<void> WebViewWindows::setPosition(const std::string& label, LogicalPoint position) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    // Fractions are cut off, not rounded: 10.8 becomes 10.
    gtk_window_move(GTK_WINDOW(window->widget), static_cast<int>(position.x),
                    static_cast<int>(position.y));
    return {};
}

Result<void> WebViewWindows::setSize(const std::string& label, LogicalSize size) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    // A fixed-size window follows its content's request, so resizing the toplevel alone would not
    // change it; create() sets the same request at the start.
    if (!gtk_window_get_resizable(GTK_WINDOW(window->widget))) {
        gtk_widget_set_size_request(GTK_WIDGET(window->view), static_cast<int>(size.width),
                                    static_cast<int>(size.height));
    }
    gtk_window_resize(GTK_WINDOW(window->widget), static_cast<int>(size.width),
                      static_cast<int>(size.height));
    return {};
}

Result<void> WebViewWindows::startDragging(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    // Null until the window has been realized, which a window created hidden has not been.
    GdkWindow* gdkWindow = gtk_widget_get_window(window->widget);
    if (gdkWindow == nullptr || !gtk_widget_get_visible(window->widget)) {
        return fail("the window is not on the screen");
    }
    // Only the primary button's press, and only while the button is still down: a page
    // cannot make its window follow the pointer when the user is not holding it.
    const std::optional<Window::Press> press = std::exchange(window->press, std::nullopt);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdkWindow)));
    // Stays zero without a pointer device, which leads to the refusal below.
    GdkModifierType buttons{};
    if (pointer != nullptr) {
        gdk_device_get_state(pointer, gdkWindow, nullptr, &buttons);
    }
    // The record and the live state must agree. The live state catches a release that never
    // reached the page, and the record rules out a left button that was pressed somewhere else.
    if (!press || press->button != GDK_BUTTON_PRIMARY || (buttons & GDK_BUTTON1_MASK) == 0) {
        return fail("No mouse button is held on this window");
    }
    // The move starts where the button went down, so the window keeps the pointer at the
    // spot the user grabbed however far the pointer travelled before this call arrived.
    gtk_window_begin_move_drag(GTK_WINDOW(window->widget), static_cast<gint>(press->button),
                               static_cast<gint>(press->rootX), static_cast<gint>(press->rootY),
                               press->time);
    return {};
}

void WebViewWindows::afterHiddenWindowsLeave(std::chrono::milliseconds limit,
                                             std::function<void()> then) {
    std::vector<GdkFrameClock*> shown;
    for (const auto& [label, window] : windows_) {
        GdkWindow* gdkWindow =
            window->widget != nullptr ? gtk_widget_get_window(window->widget) : nullptr;
        // A window that is not mapped paints no frame, and waiting for one would use up the whole
        // limit. With three windows of which one was just hidden, two clocks are passed on, and
        // the wait ends after two frames and one refresh period.
        if (gdkWindow != nullptr && gtk_widget_get_mapped(window->widget)) {
            if (GdkFrameClock* clock = gdk_window_get_frame_clock(gdkWindow)) {
                shown.push_back(clock);
            }
        }
    }
    afterScreenSettles(shown, limit, std::move(then));
}

Result<void> WebViewWindows::restartPage(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr) {
        return fail("no window labelled " + label);
    }
    std::string page = window->page;
    const auto fragment = page.find('#');
    page.insert(fragment == std::string::npos ? page.size() : fragment, "?restarted");
    webkit_web_view_load_uri(window->view, bundleUrl(page).c_str());
    return {};
}

// Without a label the event goes to all windows showing a bundle page. Name and payload are
// written as JSON, so quotes in them cannot break the script: the name saved with payload 3 calls
// window.__vellumkiteEvent("saved", 3). A page that has not defined the function yet misses the
// event, since nothing is queued.
void WebViewWindows::deliverEvent(const std::optional<std::string>& label, const std::string& name,
                                  const Json& payload) {
    const std::string script = "window.__vellumkiteEvent && window.__vellumkiteEvent(" +
                               dumpJson(Json(name)) + ", " + dumpJson(payload) + ");";
    for (const auto& [windowLabel, window] : windows_) {
        if (label && *label != windowLabel) {
            continue;
        }
        const char* uri = webkit_web_view_get_uri(window->view);
        if (uri == nullptr || !isBundleUrl(uri)) {
            continue;
        }
        // Runs asynchronously; without a callback, errors thrown in the page are not reported
        // here.
        webkit_web_view_evaluate_javascript(window->view, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

// Hands a drop over once: a second call returns nothing until more files are dropped, and so does
// an unknown label.
std::optional<FileDrop> WebViewWindows::take(const std::string& window) {
    Window* found = find(window);
    if (found == nullptr) {
        return std::nullopt;
    }
    return std::exchange(found->dropped, std::nullopt);
}

void WebViewWindows::serveScheme(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // The request still has to be finished when refused, or the page would wait for an answer
    // forever.
    if (bridge_ == nullptr || uri == nullptr || !isBundleUrl(uri) || view == nullptr) {
        finishRequest(request, PageResponse{403, "text/plain; charset=utf-8", "Refused", {}});
        return;
    }
    PageRequest page;
    // The label is looked up from the view that sent the request, so a page cannot pass itself off
    // as another window.
    page.window = labelOf(view);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    page.method = method != nullptr ? method : "GET";
    page.path = webkit_uri_scheme_request_get_path(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        if (const char* type = soup_message_headers_get_one(headers, "Content-Type")) {
            page.contentType = type;
        }
    }
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    page.body = readAll(body.get());

    // The bridge may answer after this function has returned, so the request gets an extra
    // reference. Copies of the callback share it, and the last one to go releases it.
    auto held = std::shared_ptr<WebKitURISchemeRequest>(
        static_cast<WebKitURISchemeRequest*>(g_object_ref(request)), GObjectUnref{});
    bridge_->request(std::move(page),
                     [held](PageResponse response) { finishRequest(held.get(), response); });
}

}  // namespace vk::gtk
