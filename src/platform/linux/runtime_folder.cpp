/*
 * Chooses once, at construction, between the session's runtime folder and a temporary one; path_
 * is filled only in the second case, so remove() never touches a folder the session supplied.
 */
#include "platform/linux/runtime_folder.h"

#include <glib.h>

#include <cstdlib>
#include <system_error>

#include "base/log.h"

namespace vk::gtk {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    const char* session = std::getenv("XDG_RUNTIME_DIR");
    if (session != nullptr && *session != '\0') {
        return;
    }
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("vellumkite-runtime-XXXXXX", &error);  // mode 0700
    if (made == nullptr) {
        log::error(std::string("cannot make a runtime folder: ") +
                   (error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    path_ = std::filesystem::path(made);
    g_free(made);
    // Overwrites, because the variable may exist but be empty.
    setenv("XDG_RUNTIME_DIR", path_->c_str(), 1);
}

void PrivateRuntimeFolder::remove() {
    if (!path_) {
        return;
    }
    std::error_code ignored;
    // Reports failure without throwing, since the destructor runs this too.
    std::filesystem::remove_all(*path_, ignored);
    path_.reset();
}

}  // namespace vk::gtk
