#pragma once
// Per-user folders, named after the application identifier. On Linux they follow the
// XDG base-directory rules: settings database in the configuration folder, the model in
// the data folder, short-lived files in the cache folder, the log in the state folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace vk {

inline constexpr const char* kAppIdentifier = "com.vellumkite.app";

struct AppFolders {
    std::filesystem::path config;  // vellumkite.db
    std::filesystem::path data;    // models
    std::filesystem::path cache;   // captures, documents, llama
    std::filesystem::path state;   // vellumkite.log

    std::filesystem::path database() const { return config / "vellumkite.db"; }
    std::filesystem::path models() const { return data / "models"; }
    std::filesystem::path cacheSub(const char* name) const { return cache / name; }
    std::filesystem::path logFile() const { return state / "vellumkite.log"; }
};

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// Reads the process environment.
std::optional<std::string> processEnv(const char* name);

// Resolves the folders from XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME
// and HOME.
// Relative XDG values are ignored, as the XDG rules require.
Result<AppFolders> resolveAppFolders(const EnvLookup& env = processEnv);

// The user's configuration folder itself (not the application's subfolder): XDG_CONFIG_HOME
// when it is absolute, else ~/.config; nothing when HOME is unset too.
std::optional<std::filesystem::path> userConfigHome(const EnvLookup& env = processEnv);

// Creates `dir` and its missing parents; the error is the system's own text.
Result<void> ensureFolder(const std::filesystem::path& dir);

}  // namespace vk
