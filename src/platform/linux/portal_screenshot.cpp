/*
 * Asks the desktop portal over D-Bus for a picture of the desktop, and works out the application
 * id and the recorded permission that go with it. take() stores a Request in requests_, with its
 * Response signal subscribed and its timer running before the call is sent. The signal, a failed
 * call or the timer then leads to finish(), where the first to arrive removes the entry and gives
 * the caller its answer. These callbacks need a running GLib main loop, while access() blocks on
 * its own call. The cgroup functions are plain text parsing, chained by
 * portalAppIdOfThisProcess().
 */
#include "platform/linux/portal_screenshot.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/log.h"
#include "base/png_codec.h"
#include "platform/linux/gobject_ptr.h"

namespace vk::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// Serves as both the bus name and the interface name in access().
constexpr const char* kStoreName = "org.freedesktop.impl.portal.PermissionStore";
constexpr const char* kStorePath = "/org/freedesktop/impl/portal/PermissionStore";

struct VariantUnref {
    void operator()(GVariant* v) const {
        if (v != nullptr) {
            g_variant_unref(v);
        }
    }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* e) const {
        if (e != nullptr) {
            g_error_free(e);
        }
    }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Accepts null, so callers can pass on whatever GLib left in the error slot; the text is copied
// and outlives the error.
std::string messageOf(const GError* error) {
    return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

// The session bus, shared with the rest of the process; none when there is no session bus.
GObjectPtr<GDBusConnection> sessionBus(std::string& problem) {
    GError* raw = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (bus == nullptr) {
        problem = "no session bus: " + messageOf(error.get());
    }
    return GObjectPtr<GDBusConnection>(bus);
}

// "\x2d" stands for "-" in a unit name's application id.
std::string unescapeUnitPart(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Near the end of the text compare() sees fewer than four characters and cannot match.
        // Other escapes are copied unchanged.
        if (text.compare(i, 4, "\\x2d") == 0) {
            out += '-';
            // Three here and one from the loop skip the four characters of the escape: "my\x2dapp"
            // becomes "my-app".
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads the portal's picture into memory and deletes its file before anything else.
Result<Image> readAndDelete(const std::string& uri) {
    GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (!path) {
        return fail("the portal's picture is not a local file (" + uri + ")");
    }
    // Opened before the unlink because an open descriptor keeps the contents readable once the
    // name is gone. With O_NOFOLLOW a symbolic link at the end of the path makes the open fail,
    // and the unlink then removes the link, not its target.
    const int fd = ::open(path.get(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // The file goes whatever follows: no picture of the screen stays on disk.
    ::unlink(path.get());
    if (fd < 0) {
        return fail(std::string("cannot open the portal's picture ") + path.get());
    }
    struct stat info {};
    Bytes data;
    // The size is checked before the buffer is allocated, so kMaxPngFileBytes also limits the
    // memory a picture file can claim.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) <= kMaxPngFileBytes;
    if (ok) {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            // A read may return less than was asked, hence the loop. Zero before the expected size
            // means the file became shorter, which counts as a failure just as an error does.
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok) {
        return fail("cannot read the portal's picture (missing, not a file, or too large)");
    }
    // The descriptor is already closed here, so a picture that does not decode leaves nothing
    // open. An empty file also gets this far, as an empty buffer.
    return decodePng(data);
}

}  // namespace

std::string unitFromCgroup(const std::string& cgroupText) {
    std::istringstream lines(cgroupText);
    std::string line;
    // Kept across lines: a unit found on an earlier line stands unless a later line names one too.
    std::string unit;
    while (std::getline(lines, line)) {
        // "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-….scope"
        const auto colon = line.rfind(':');
        std::stringstream path(colon == std::string::npos ? line : line.substr(colon + 1));
        std::string element;
        while (std::getline(path, element, '/')) {
            if (element.ends_with(".scope") || element.ends_with(".service")) {
                unit = element;
            }
        }
        if (line.starts_with("0::")) {
            break;  // the unified hierarchy is the one systemd names units in
        }
    }
    return unit;
}

// Strips the name from both ends: "app-gnome-org.example.Viewer-1234.scope" loses "app-" and
// ".scope", then "-1234", then "gnome-", which leaves "org.example.Viewer". Any other prefix or
// suffix gives an empty id.
std::string appIdFromUnit(const std::string& unit) {
    if (!unit.starts_with("app-")) {
        return {};
    }
    std::string rest = unit.substr(4);
    if (rest.ends_with(".scope")) {
        rest.resize(rest.size() - 6);
        const auto dash = rest.rfind('-');  // the random part of a scope is required
        if (dash == std::string::npos) {
            return {};
        }
        rest.resize(dash);
    } else if (rest.ends_with(".service")) {
        rest.resize(rest.size() - 8);
        // In a service the random part follows "@" and is optional, so a name without it is kept
        // whole.
        if (const auto at = rest.find('@'); at != std::string::npos) {
            rest.resize(at);
        }
    } else {
        return {};
    }
    // What is left is "[LAUNCHER-]ID"; an id has no plain dash, so it is the last piece.
    if (const auto dash = rest.rfind('-'); dash != std::string::npos) {
        rest = rest.substr(dash + 1);
    }
    // Unescaping has to come last: a "-" restored earlier would be taken for a separator by the
    // searches above and cut the id short.
    return unescapeUnitPart(rest);
}

// When the file cannot be read the text stays empty, and so does the id.
std::string portalAppIdOfThisProcess() {
    std::ifstream file("/proc/self/cgroup");
    std::stringstream text;
    text << file.rdbuf();
    return appIdFromUnit(unitFromCgroup(text.str()));
}

// One screenshot in progress, owned by the owner's requests_ map. The signal subscription and the
// timer both hold a bare pointer to it, so it must stay at one address and drop both when it is
// destroyed.
struct PortalScreenshot::Request {
    PortalScreenshot* owner = nullptr;
    std::uint64_t id = 0;
    DesktopScreenshotDone done;
    GObjectPtr<GDBusConnection> bus;
    std::string path;  // the request object the answer comes from
    guint subscription = 0;
    guint timeout = 0;

    // Called first with the predicted path and again if the portal names another. The old
    // subscription is dropped first, since only one id is stored and the destructor can release
    // only that one.
    void subscribe(const std::string& on) {
        if (subscription != 0) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
        path = on;
        subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Request::onResponse, this, nullptr);
    }

    // Runs while bus is still alive, as members are destroyed after this body. Without these two
    // steps GLib could call back with a pointer to a destroyed request.
    ~Request() {
        if (subscription != 0) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
        if (timeout != 0) {
            g_source_remove(timeout);
        }
    }

    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
        auto* self = static_cast<Request*>(data);
        // Response codes are 0 for success, 1 for cancelled by the user and 2 for ended in some
        // other way.
        guint32 code = 2;
        GVariant* raw = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &raw);
        VariantPtr results(raw);
        // Points into results rather than to a copy, so it is valid only while results lives.
        const char* uri = nullptr;
        const bool hasUri =
            results && g_variant_lookup(results.get(), "uri", "&s", &uri) && uri != nullptr;
        // A picture is deleted even when the answer is not used.
        std::optional<Result<Image>> picture;
        if (hasUri) {
            picture = readAndDelete(uri);
        }
        // Copied out first because finish() destroys the request that self points to; self must
        // not be used after it.
        PortalScreenshot* owner = self->owner;
        const std::uint64_t id = self->id;
        if (code == 0 && picture && picture->ok()) {
            owner->finish(id, std::move(*picture).value());
        } else if (code == 0) {
            owner->finish(id, DesktopScreenshotError{
                                  DesktopScreenshotError::Kind::Failed,
                                  picture ? picture->error() : "the portal sent no picture"});
        } else if (code == 1 || owner->access() == ScreenAccess::Denied) {
            // Besides code 1, any other nonzero code counts as a refusal when the permission store
            // holds a "no" for this application. That lookup is a blocking call, made only when
            // the code is neither 0 nor 1.
            owner->finish(id,
                          DesktopScreenshotError{DesktopScreenshotError::Kind::Refused,
                                                 "the portal answered " + std::to_string(code)});
        } else {
            owner->finish(id, DesktopScreenshotError{DesktopScreenshotError::Kind::Failed,
                                                     "the portal ended the request without a "
                                                     "picture"});
        }
    }

    // What the method call's answer needs to find its request, which may have ended (on
    // its deadline) before the call returned.
    struct Call {
        PortalScreenshot* owner;
        std::uint64_t id;
    };

    // Runs when the method call returns, which only says whether the request was accepted; the
    // picture comes through onResponse. It takes back ownership of the Call that take() released,
    // so every return path frees it.
    static void onCalled(GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* raw = nullptr;
        VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
        ErrorPtr error(raw);
        const auto it = call->owner->requests_.find(call->id);
        if (it == call->owner->requests_.end()) {
            return;
        }
        Request* self = it->second.get();
        if (!reply) {
            self->owner->finish(self->id,
                                DesktopScreenshotError{DesktopScreenshotError::Kind::Failed,
                                                       "the desktop portal cannot take "
                                                       "screenshots here (" +
                                                           messageOf(error.get()) + ")"});
            return;
        }
        const char* handle = nullptr;
        // Borrowed from reply; subscribe() copies it into path.
        g_variant_get(reply.get(), "(&o)", &handle);
        // Portals older than handle tokens answer on a path of their own choosing.
        if (handle != nullptr && self->path != handle) {
            self->subscribe(handle);
        }
    }

    static gboolean onTimeout(gpointer data) {
        auto* self = static_cast<Request*>(data);
        // The source that is running now is removed by the return value below. Clearing the id
        // keeps the destructor, reached through finish(), from removing it a second time.
        self->timeout = 0;
        // The portal may still be showing its question: take it back.
        g_dbus_connection_call(self->bus.get(), kPortalName, self->path.c_str(),
                               "org.freedesktop.portal.Request", "Close", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        self->owner->finish(self->id,
                            DesktopScreenshotError{DesktopScreenshotError::Kind::NoAnswer,
                                                   "no answer from the desktop portal in time"});
        return G_SOURCE_REMOVE;
    }
};

PortalScreenshot::PortalScreenshot(std::string appId, std::chrono::milliseconds answerLimit)
    : appId_(std::move(appId)), answerLimit_(answerLimit) {}

// Defined here because destroying the map needs the complete Request type, which the header only
// declares. Requests still waiting are dropped without their done being called.
PortalScreenshot::~PortalScreenshot() = default;

// Ends a request at most once: an id that is no longer in the map has been answered already, and
// the late answer is ignored.
void PortalScreenshot::finish(std::uint64_t id,
                              std::variant<Image, DesktopScreenshotError> answer) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) {
        return;
    }
    std::unique_ptr<Request> request = std::move(it->second);
    requests_.erase(it);
    if (const auto* error = std::get_if<DesktopScreenshotError>(&answer)) {
        log::error("screenshot portal: " + error->detail);
    }
    // The callback is moved out and the request destroyed before the call, so its subscription and
    // timer are gone by then. The callback may call take() again, since the map is not in use here
    // any more.
    auto done = std::move(request->done);
    request.reset();
    done(std::move(answer));
}

// Without a session bus, done is called before this returns; otherwise it is called later from the
// main loop.
void PortalScreenshot::take(const std::string& parentWindow, DesktopScreenshotDone done) {
    std::string problem;
    auto bus = sessionBus(problem);
    if (!bus) {
        done(DesktopScreenshotError{DesktopScreenshotError::Kind::Failed, problem});
        return;
    }
    const std::uint64_t id = ++next_;
    auto request = std::make_unique<Request>();
    request->owner = this;
    request->id = id;
    request->done = std::move(done);
    request->bus = std::move(bus);

    // The answer comes as a signal from a request object whose path is known in advance;
    // listening starts before asking, so an answer cannot be missed.
    std::string sender = g_dbus_connection_get_unique_name(request->bus.get());
    if (!sender.empty() && sender.front() == ':') {
        sender.erase(0, 1);
    }
    for (char& c : sender) {
        c = c == '.' ? '_' : c;
    }
    // The process id and the counter keep tokens apart. For process 4711 and its first request the
    // path ends in "/1_42/vellumkite4711_1".
    const std::string token = "vellumkite" + std::to_string(::getpid()) + "_" + std::to_string(id);
    request->subscribe("/org/freedesktop/portal/desktop/request/" + sender + "/" + token);
    request->timeout =
        g_timeout_add(static_cast<guint>(answerLimit_.count()), &Request::onTimeout, request.get());

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(FALSE));
    // The map takes ownership on the next line and leaves request empty, so the call below goes
    // through this pointer.
    Request* raw = request.get();
    requests_.emplace(id, std::move(request));
    g_dbus_connection_call(
        raw->bus.get(), kPortalName, kPortalPath, "org.freedesktop.portal.Screenshot", "Screenshot",
        g_variant_new("(sa{sv})", parentWindow.c_str(), &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Request::onCalled,
        std::make_unique<Request::Call>(Request::Call{this, id}).release());
}

// Blocks for up to 2000 ms on the store call. Unknown covers each case without a clear "yes" or
// "no": no bus, a failed lookup, no entry for appId_, or another value.
ScreenAccess PortalScreenshot::access() const {
    std::string problem;
    auto bus = sessionBus(problem);
    if (!bus) {
        return ScreenAccess::Unknown;
    }
    GError* raw = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kStoreName, kStorePath, kStoreName, "Lookup",
        g_variant_new("(ss)", "screenshot", "screenshot"), G_VARIANT_TYPE("(a{sas}v)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &raw));
    ErrorPtr error(raw);
    if (!reply) {
        return ScreenAccess::Unknown;  // no entry yet: the table is made by the first answer
    }
    // The reply's first part maps application ids to lists of strings; the second part is not
    // used.
    VariantPtr permissions(g_variant_get_child_value(reply.get(), 0));
    const gchar** values = nullptr;
    if (!g_variant_lookup(permissions.get(), appId_.c_str(), "^a&s", &values)) {
        return ScreenAccess::Unknown;
    }
    // "^a&s" allocates only the array and leaves the strings inside permissions, so the first is
    // copied and g_free() releases the array alone. An empty list gives an empty string, which
    // ends as Unknown.
    const std::string first = values != nullptr && values[0] != nullptr ? values[0] : "";
    g_free(values);
    if (first == "yes") {
        return ScreenAccess::Granted;
    }
    if (first == "no") {
        return ScreenAccess::Denied;
    }
    return ScreenAccess::Unknown;
}

}  // namespace vk::gtk
