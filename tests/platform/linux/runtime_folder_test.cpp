// The runtime folder made when the session has none: private, announced to GLib and the
// web processes through XDG_RUNTIME_DIR, and gone with everything in it once removed.
#include <gtest/gtest.h>

#include "platform/linux/runtime_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace vk::gtk {
namespace {

// Sets or unsets XDG_RUNTIME_DIR for one test and puts the old value back.
class RuntimeVariable {
  public:
    explicit RuntimeVariable(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv("XDG_RUNTIME_DIR", value, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeVariable() {
        if (old_) {
            setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(PrivateRuntimeFolder, IsMadeOnlyWhenTheSessionHasNone) {
    for (const char* session : {static_cast<const char*>(nullptr), ""}) {
        RuntimeVariable variable(session);
        PrivateRuntimeFolder folder;
        ASSERT_TRUE(folder.path().has_value());
        const std::filesystem::path made = *folder.path();
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), made.string());
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "others can look into it";

        // What the web processes' sandbox leaves there goes with it.
        std::filesystem::create_directories(made / ".flatpak" / "webkit-1-1");
        std::ofstream(made / ".flatpak" / "webkit-1-1" / "bwrapinfo.json") << "{}";
        folder.remove();
        EXPECT_FALSE(std::filesystem::exists(made));
        folder.remove();  // once is enough
    }

    RuntimeVariable variable("/run/user/4242");
    PrivateRuntimeFolder folder;
    EXPECT_FALSE(folder.path().has_value());
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/4242");
}

}  // namespace
}  // namespace vk::gtk
