/*
 * Works out the per-user folders from environment variables and creates folders on request.
 * Lookups go through the EnvLookup argument, so a caller can supply its own variables instead of
 * the process environment. Resolving only builds paths; nothing touches the disk until
 * ensureFolder is called.
 */
#include "base/folders.h"

#include <cstdlib>
#include <system_error>

namespace vk {
namespace {

// An unset, empty or relative XDG value falls through to HOME. With HOME=/home/u and no
// XDG_DATA_HOME, ".local/share" gives /home/u/.local/share.
std::optional<std::filesystem::path> baseFolder(const EnvLookup& env, const char* xdgName,
                                                const std::optional<std::string>& home,
                                                const char* homeRelative) {
    if (auto value = env(xdgName); value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value);
    }
    if (home && !home->empty()) {
        return std::filesystem::path(*home) / homeRelative;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> processEnv(const char* name) {
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}

Result<AppFolders> resolveAppFolders(const EnvLookup& env) {
    const auto home = env("HOME");
    auto config = baseFolder(env, "XDG_CONFIG_HOME", home, ".config");
    auto data = baseFolder(env, "XDG_DATA_HOME", home, ".local/share");
    auto cache = baseFolder(env, "XDG_CACHE_HOME", home, ".cache");
    auto state = baseFolder(env, "XDG_STATE_HOME", home, ".local/state");
    // HOME is needed only when some XDG variable is unusable: four absolute XDG values succeed
    // without it.
    if (!config || !data || !cache || !state) {
        return fail("cannot find the user's folders: HOME is not set");
    }
    return AppFolders{*config / kAppIdentifier, *data / kAppIdentifier, *cache / kAppIdentifier,
                      *state / kAppIdentifier};
}

std::optional<std::filesystem::path> userConfigHome(const EnvLookup& env) {
    return baseFolder(env, "XDG_CONFIG_HOME", env("HOME"), ".config");
}

Result<void> ensureFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists sets no error, so repeated calls succeed.
    if (ec) {
        return fail(ec.message());
    }
    return {};
}

}  // namespace vk
