#include "platform/linux/session_bus_instance.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/log.h"
#include "platform/linux/gobject_ptr.h"

namespace vk::gtk {
namespace {

// How long a later start waits for the instance to take its request: the instance answers
// once its event loop runs, which is a moment after it started.
constexpr int kAnswerTimeoutMs = 20000;
constexpr const char* kActions[] = {"show", "capture", "collect", "repeat"};

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

std::string reasonOf(GError* error) {
    g_dbus_error_strip_remote_error(error);
    return error->message;
}

// The running instance has gone away between finding it and asking it.
bool instanceLeft(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

class SessionBusInstance final : public SingleInstance {
  public:
    Result<Claim> claim(StartRequest request) override {
        if (!hasSessionBus()) {
            log::debug("no session bus: other starts of Vellumkite will not find this one");
            return Claim::First;
        }
        // A second try when the instance that was found ends before it answers.
        for (int attempt = 0;; ++attempt) {
            GError* raw = nullptr;
            auto app = makeApplication();
            if (!g_application_register(app.get(), nullptr, &raw)) {
                GErrorPtr error(raw);
                if (attempt == 0 && instanceLeft(error.get())) {
                    continue;
                }
                return fail("Vellumkite is already running but did not answer: " +
                            reasonOf(error.get()));
            }
            if (!g_application_get_is_remote(app.get())) {
                // The primary instance, or GLib found no bus to be unique on.
                app_ = std::move(app);
                return Claim::First;
            }
            const auto notTaken = handOver(app.get(), request);
            if (!notTaken) {
                return Claim::HandedOver;
            }
            if (attempt > 0 || !notTaken->left) {
                return fail("Vellumkite is already running but did not answer: " +
                            notTaken->reason);
            }
        }
    }

    void onRequest(std::function<void(StartRequest)> handler) override {
        handler_ = std::move(handler);
    }

  private:
    struct NotTaken {
        std::string reason;
        bool left = false;
    };

    GObjectPtr<GApplication> makeApplication() {
        GObjectPtr<GApplication> app(
            g_application_new(kAppIdentifier, G_APPLICATION_DEFAULT_FLAGS));
        for (const char* name : kActions) {
            GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
            g_signal_connect(action.get(), "activate",
                             G_CALLBACK(+[](GSimpleAction* activated, GVariant*, gpointer self) {
                                 const auto request =
                                     startRequestNamed(g_action_get_name(G_ACTION(activated)));
                                 static_cast<SessionBusInstance*>(self)->deliver(
                                     request.value_or(StartRequest::Show));
                             }),
                             this);
            g_action_map_add_action(G_ACTION_MAP(app.get()), G_ACTION(action.get()));
        }
        // What desktop launchers and `gapplication launch` send.
        g_signal_connect(app.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                             static_cast<SessionBusInstance*>(self)->deliver(StartRequest::Show);
                         }),
                         this);
        return app;
    }

    void deliver(StartRequest request) {
        if (handler_) {
            handler_(request);
        }
    }

    // Activates the request's action on the instance and waits for its answer, which comes
    // once the action has run there; nothing when it was taken.
    std::optional<NotTaken> handOver(GApplication* app, StartRequest request) {
        const std::string action(startRequestName(request));
        GError* raw = nullptr;
        std::unique_ptr<GVariant, GVariantUnref> reply(g_dbus_connection_call_sync(
            g_application_get_dbus_connection(app), kAppIdentifier,
            g_application_get_dbus_object_path(app), "org.gtk.Actions", "Activate",
            g_variant_new("(s@av@a{sv})", action.c_str(),
                          g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                          g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
            nullptr, G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs, nullptr, &raw));
        if (!reply) {
            GErrorPtr error(raw);
            const bool left = instanceLeft(error.get());
            return NotTaken{reasonOf(error.get()), left};
        }
        return std::nullopt;
    }

    GObjectPtr<GApplication> app_;  // kept while the process runs: it holds the name
    std::function<void(StartRequest)> handler_;
};

}  // namespace

bool hasSessionBus(const EnvLookup& env) {
    if (const auto address = env("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) {
        return true;
    }
    const auto runtime = env("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty()) {
        return false;
    }
    struct stat info {};
    const auto socket = std::filesystem::path(*runtime) / "bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::unique_ptr<SingleInstance> createSessionBusInstance() {
    return std::make_unique<SessionBusInstance>();
}

}  // namespace vk::gtk
