/*
 * Binds desktop-wide shortcuts through the desktop portal on the D-Bus session bus. addNamed()
 * turns an accelerator into the portal's trigger text, stores the shortcut and queues one idle
 * callback, which binds the whole list and first opens a session if there is none. The portal's
 * answers arrive as Response signals, each matched to a stored waiter, and key presses as
 * Activated signals, looked up by id in the list. removeAll() empties the list and closes the
 * session; a counter then tells answers for an abandoned session from current ones. Nothing is
 * locked, so calls belong on the thread that runs the GLib main loop.
 */
#include "platform/linux/portal_global_shortcuts.h"

#include <gio/gio.h>
#include <unistd.h>

#include <map>

#include "base/log.h"
#include "platform/linux/accelerator.h"
#include "platform/linux/gobject_ptr.h"
#include "shell/accelerator.h"

namespace vk::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

// Gives an empty pointer when the bus cannot be reached; callers test for that, and the reason is
// dropped. GLib shares one session connection within the process, so repeated calls are cheap.
GObjectPtr<GDBusConnection> sessionBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return GObjectPtr<GDBusConnection>(bus);
}

// The part of a request's object path that names this connection: ":1.42" -> "1_42".
std::string senderPart(GDBusConnection* bus) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') {
        sender.erase(0, 1);
    }
    for (char& c : sender) {
        c = c == '.' ? '_' : c;
    }
    return sender;
}

}  // namespace

// Asks for the interface's version property and takes any reply as a yes; the number itself is not
// looked at. An error or no answer means no. The call blocks its thread, for at most 2000 ms.
bool portalOffersGlobalShortcuts() {
    auto bus = sessionBus();
    if (!bus) {
        return false;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// Gives an empty string when the accelerator cannot be expressed. Control and Shift held with the
// letter S become "CTRL+SHIFT+s".
std::string portalTrigger(const std::string& accelerator) {
    // The first parse supplies the modifiers as separate flags, the second the GDK key value; both
    // must succeed.
    const auto parsed = parseAccelerator(accelerator);
    const auto combination = keyCombination(accelerator);
    if (!parsed || !combination) {
        return {};
    }
    // Lowercase, because Shift is already named as a part of its own.
    const char* key = gdk_keyval_name(gdk_keyval_to_lower(combination->keyval));
    if (key == nullptr) {
        return {};
    }
    std::string trigger;
    const auto& m = parsed->modifiers;
    // The order is fixed, so the same modifiers give the same text however they were written;
    // addNamed() relies on this to find duplicates.
    for (const auto& [held, name] : {std::pair{m.control, "CTRL"}, std::pair{m.alt, "ALT"},
                                     std::pair{m.shift, "SHIFT"}, std::pair{m.super, "LOGO"}}) {
        if (held) {
            trigger += std::string(name) + "+";
        }
    }
    return trigger + key;
}

// GLib and D-Bus hold raw pointers to this object as callback data, so it must not move or be
// copied, and its destructor must cancel whatever could still call back.
struct PortalGlobalShortcuts::Impl {
    struct Shortcut {
        std::string id;
        std::string description;
        std::string trigger;
        std::function<void()> onPress;
    };
    // One awaited Response signal of a portal request.
    struct Waiter {
        // Kept on the heap because its address is the subscription's callback data and must stay
        // the same while the map changes.
        Impl* impl = nullptr;
        std::uint64_t key = 0;
        guint subscription = 0;
        std::function<void(guint32 code, GVariant* results)> then;
    };

    // Null without a session bus; addNamed() then refuses and queueBind() does nothing.
    GObjectPtr<GDBusConnection> bus = sessionBus();
    std::vector<Shortcut> shortcuts;
    std::string session;  // the portal session's object path, once it exists
    // True from asking for a session until its answer, so that a second one is not requested
    // meanwhile.
    bool creating = false;
    // Source id of the queued bind, 0 when none is queued.
    guint idle = 0;
    guint activated = 0;
    std::uint64_t tokens = 0;
    std::uint64_t sessions = 0;  // counts sessions asked for; an answer for an older one is dropped
    std::map<std::uint64_t, std::unique_ptr<Waiter>> waiters;

    Impl() {
        if (bus) {
            // One subscription covers every session this object opens; onActivated() sorts out
            // which session a press belongs to.
            activated = g_dbus_connection_signal_subscribe(
                bus.get(), kPortalName, kInterface, "Activated", kPortalPath, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, &Impl::onActivated, this, nullptr);
        }
    }
    ~Impl() {
        // The idle callback and the signal handlers carry `this` or a waiter, so they are
        // cancelled before both are freed. Calls still in flight end in ignoreReply(), which is
        // given no pointer to this object.
        if (idle != 0) {
            g_source_remove(idle);
        }
        for (auto& [key, waiter] : waiters) {
            g_dbus_connection_signal_unsubscribe(bus.get(), waiter->subscription);
        }
        if (activated != 0) {
            g_dbus_connection_signal_unsubscribe(bus.get(), activated);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::string nextToken() {
        // The counter makes each token new within the process: with process id 4321, the third is
        // "vellumkite4321_3".
        return "vellumkite" + std::to_string(::getpid()) + "_" + std::to_string(++tokens);
    }

    // Listens for the answer on the request path the token gives, before the request is sent.
    void awaitResponse(const std::string& token, std::function<void(guint32, GVariant*)> then) {
        // For the connection ":1.42" and the token "vellumkite4321_1" this ends in
        // "request/1_42/vellumkite4321_1". Subscribing after the request was sent could miss a
        // quick answer.
        const std::string path =
            "/org/freedesktop/portal/desktop/request/" + senderPart(bus.get()) + "/" + token;
        auto waiter = std::make_unique<Waiter>();
        waiter->impl = this;
        // nextToken() has just raised the counter, so this is the number in the token. It must be
        // called right before this method, once per request, or two waiters would share a key.
        waiter->key = tokens;
        waiter->then = std::move(then);
        waiter->subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::onResponse, waiter.get(), nullptr);
        waiters.emplace(waiter->key, std::move(waiter));
    }

    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
        auto* waiter = static_cast<Waiter*>(data);
        Impl* impl = waiter->impl;
        // Moved out first, since the waiter is erased before the callback runs. The callback may
        // itself add a waiter, as the session's answer does by calling bind().
        auto then = std::move(waiter->then);
        g_dbus_connection_signal_unsubscribe(impl->bus.get(), waiter->subscription);
        impl->waiters.erase(waiter->key);  // `waiter` is gone from here on
        // The callbacks take 0 alone as success.
        guint32 code = 2;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
        // The results are released right after this, so a callback must copy what it keeps.
        then(code, results);
        if (results != nullptr) {
            g_variant_unref(results);
        }
    }

    static void onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const gchar* sessionPath = nullptr;
        const gchar* id = nullptr;
        guint64 timestamp = 0;
        GVariant* options = nullptr;
        // The path and the id are borrowed from the parameters and last as long as this call; the
        // options are a reference of our own, released at once.
        g_variant_get(parameters, "(&o&st@a{sv})", &sessionPath, &id, &timestamp, &options);
        if (options != nullptr) {
            g_variant_unref(options);
        }
        // Drops presses meant for another session, and those that arrive after removeAll() has
        // cleared ours.
        if (impl->session.empty() || impl->session != sessionPath) {
            return;
        }
        for (const auto& shortcut : impl->shortcuts) {
            if (shortcut.id == id) {
                auto press = shortcut.onPress;  // it may replace the shortcuts while it runs
                press();
                // Ids are unique in the list, so there is no other match. Going on would also be
                // wrong, as the callback may have changed the vector being walked.
                return;
            }
        }
    }

    // The direct reply merely acknowledges the request; its outcome comes in the Response signal.
    // What matters here is logging a call that failed.
    static void ignoreReply(GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
        if (error != nullptr) {
            log::error(std::string("global shortcuts portal: ") + error->message);
            g_error_free(error);
        }
    }

    // Shortcuts added in one turn are bound together, once the turn is over.
    void queueBind() {
        // Three adds in one turn queue one callback, which then sends all three.
        if (idle == 0 && bus) {
            idle = g_idle_add(
                [](gpointer data) -> gboolean {
                    auto* self = static_cast<Impl*>(data);
                    // Reset first: the source is finished, so the destructor must not remove it,
                    // and a later add must be able to queue a new one.
                    self->idle = 0;
                    self->bindOrCreate();
                    return G_SOURCE_REMOVE;
                },
                this);
        }
    }

    // Runs from the idle callback, and again when an answer turns out to be for an abandoned
    // session.
    void bindOrCreate() {
        if (shortcuts.empty()) {
            return;
        }
        if (!session.empty()) {
            bind();
            return;
        }
        if (creating) {
            return;  // the session's answer binds them
        }
        creating = true;
        // closeSession() raises the counter too. If this request is number 1 and removeAll() runs
        // before the answer, the counter stands at 2 and the answer is known to be stale.
        const std::uint64_t asked = ++sessions;
        const std::string token = nextToken();
        const std::string sessionToken = "vellumkite" + std::to_string(::getpid());
        awaitResponse(token, [this, asked](guint32 code, GVariant* results) {
            // Cleared before anything else, or bindOrCreate() below would go on waiting for an
            // answer that has already come.
            creating = false;
            const char* handle = nullptr;
            const bool opened = code == 0 && results != nullptr &&
                                g_variant_lookup(results, "session_handle", "&s", &handle) &&
                                handle != nullptr;
            if (asked != sessions) {
                // Everything was removed meanwhile: that session goes, and what was added
                // since gets one of its own.
                if (opened) {
                    // Stored just long enough for closeSession() to close it. That clears it
                    // again, so bindOrCreate() asks for a new session, or stops if the list is
                    // empty.
                    session = handle;
                    closeSession();
                }
                bindOrCreate();
                return;
            }
            if (!opened) {
                log::error("the desktop portal opened no global shortcuts session (answer " +
                           std::to_string(code) + ")");
                // With no session and no request under way, the next shortcut added tries again.
                return;
            }
            session = handle;
            // The list is read now, so shortcuts added while the session was being opened are
            // included.
            bind();
        });
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token",
                              g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token",
                              g_variant_new_string(sessionToken.c_str()));
        // Passing the builder to "a{sv}" ends it and uses it up, so it needs no clearing.
        g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kInterface, "CreateSession",
                               g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Impl::ignoreReply, nullptr);
    }

    // Binds every shortcut; the desktop may ask the user about the keys in its own dialog.
    void bind() {
        // The whole list goes out each time: adding a second shortcut later sends the first one
        // again with it.
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
        for (const auto& shortcut : shortcuts) {
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&props, "{sv}", "description",
                                  g_variant_new_string(shortcut.description.c_str()));
            g_variant_builder_add(&props, "{sv}", "preferred_trigger",
                                  g_variant_new_string(shortcut.trigger.c_str()));
            g_variant_builder_add(&list, "(sa{sv})", shortcut.id.c_str(), &props);
        }
        const std::string token = nextToken();
        // A refusal is logged and the shortcuts stay in the list; addNamed() has long since
        // returned success.
        awaitResponse(token, [](guint32 code, GVariant*) {
            if (code != 0) {
                log::error("the desktop did not bind the global shortcuts (answer " +
                           std::to_string(code) + ")");
            }
        });
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token",
                              g_variant_new_string(token.c_str()));
        // The session must be a valid object path here. Both callers see to that: one has just
        // tested it, the other has just stored it from the answer.
        g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kInterface, "BindShortcuts",
                               g_variant_new("(o@a(sa{sv})sa{sv})", session.c_str(),
                                             g_variant_builder_end(&list), "", &options),
                               G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               &Impl::ignoreReply, nullptr);
    }

    void closeSession() {
        // Raised even when no session is open, since one may be on its way and its answer must
        // then count as stale.
        ++sessions;
        if (!session.empty() && bus) {
            g_dbus_connection_call(
                bus.get(), kPortalName, session.c_str(), "org.freedesktop.portal.Session", "Close",
                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Impl::ignoreReply, nullptr);
        }
        // From here on presses are ignored and the next bind opens a new session.
        session.clear();
    }
};

PortalGlobalShortcuts::PortalGlobalShortcuts() : impl_(std::make_unique<Impl>()) {}

PortalGlobalShortcuts::~PortalGlobalShortcuts() = default;

Result<void> PortalGlobalShortcuts::add(const std::string& accelerator,
                                        std::function<void()> onPress) {
    // The accelerator's text doubles as id and as the description handed to the desktop.
    return addNamed(accelerator, accelerator, accelerator, std::move(onPress));
}

Result<void> PortalGlobalShortcuts::addNamed(const std::string& id, const std::string& description,
                                             const std::string& accelerator,
                                             std::function<void()> onPress) {
    if (!impl_->bus) {
        return fail("no session bus to reach the desktop's shortcuts");
    }
    const std::string trigger = portalTrigger(accelerator);
    if (trigger.empty()) {
        return fail("not a key combination");
    }
    for (const auto& shortcut : impl_->shortcuts) {
        // Triggers are compared rather than accelerator texts, so two spellings of the same keys
        // clash. Ids must differ because a press is reported by id alone.
        if (shortcut.trigger == trigger || shortcut.id == id) {
            return fail("already in use by Vellumkite");
        }
    }
    impl_->shortcuts.push_back({id, description, trigger, std::move(onPress)});
    // Success means accepted and queued; whether the desktop binds the keys is known later.
    impl_->queueBind();
    return {};
}

void PortalGlobalShortcuts::removeAll() {
    // A bind already queued finds the list empty and does nothing, unless shortcuts are added
    // again in the same turn; those get a new session.
    impl_->shortcuts.clear();
    // The portal unbinds a session's shortcuts only with the session.
    impl_->closeSession();
}

}  // namespace vk::gtk
