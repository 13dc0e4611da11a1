#include "platform/linux/gio_url_opener.h"

#include <gio/gio.h>

#include <memory>

namespace vk::gtk {
namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

Result<void> GioUrlOpener::open(const std::string& url) {
    GError* raw = nullptr;
    // The handler is started and left to run on its own; nothing waits for it.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
        return {};
    }
    const std::unique_ptr<GError, GErrorFree> error(raw);
    return fail(std::string("The address could not be opened: ") +
                (error ? error->message : "no program opens it"));
}

}  // namespace vk::gtk
