#include "platform/linux/xdg_autostart.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include "base/build_info.h"
#include "base/unique_fd.h"
#include "platform/linux/gobject_ptr.h"

namespace vk::gtk {
namespace {

constexpr std::size_t kMaxEntrySize = 64 * 1024;  // far more than any entry needs
constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

KeyFile newKeyFile() {
    return KeyFile(g_key_file_new(), g_key_file_free);
}

// The characters that oblige an Exec argument to be quoted.
bool isReserved(char c) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    return kReserved.find(c) != std::string_view::npos;
}

// Inside a quoted argument these four are preceded by a backslash.
bool escapedInQuotes(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// The program as the one argument of an Exec line, quoted by the desktop-entry rules; the
// escapes of every string value come on top when GKeyFile writes it.
std::optional<std::string> execArgument(std::string_view program) {
    if (program.empty() ||
        !g_utf8_validate(program.data(), static_cast<gssize>(program.size()), nullptr)) {
        return std::nullopt;
    }
    bool quote = false;
    for (const char c : program) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            return std::nullopt;
        }
        quote = quote || isReserved(c);
    }
    // A literal percent sign is "%%", quoted or not.
    std::string argument = quote ? "\"" : "";
    for (const char c : program) {
        if (quote && escapedInQuotes(c)) {
            argument += '\\';
        }
        argument += c;
        if (c == '%') {
            argument += '%';
        }
    }
    if (quote) {
        argument += '"';
    }
    return argument;
}

// Undoes the "%%" of a program name; any other field code has no place in it.
std::optional<std::string> literalPercents(std::string_view argument) {
    std::string out;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%') {
            if (i + 1 == argument.size() || argument[i + 1] != '%') {
                return std::nullopt;
            }
            ++i;
        }
        out += argument[i];
    }
    return out;
}

// The program an Exec line starts, its string escapes already undone: the first argument,
// its quoting undone by the desktop-entry rules (which, unlike a shell's, allow neither
// single quotes nor backslashes outside double quotes).
std::optional<std::string> execProgram(std::string_view line) {
    while (line.starts_with(' ')) {
        line.remove_prefix(1);
    }
    std::string argument;
    if (line.starts_with('"')) {
        std::size_t i = 1;
        for (;; ++i) {
            if (i == line.size()) {
                return std::nullopt;  // no closing quote
            }
            if (line[i] == '"') {
                break;
            }
            if (line[i] == '\\') {
                if (i + 1 == line.size() || !escapedInQuotes(line[i + 1])) {
                    return std::nullopt;
                }
                ++i;
            }
            argument += line[i];
        }
        if (i + 1 < line.size() && line[i + 1] != ' ') {
            return std::nullopt;  // text glued to the closing quote
        }
    } else {
        argument = line.substr(0, line.find(' '));
        if (argument.find_first_of("\"'\\`") != std::string::npos) {
            return std::nullopt;  // quoting characters outside quotes
        }
    }
    if (argument.empty()) {
        return std::nullopt;
    }
    return literalPercents(argument);
}

// A boolean key of the entry; nothing when it is missing or not a boolean.
std::optional<bool> booleanKey(GKeyFile* keys, const char* key) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(keys, kGroup, key, &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

bool namesProgram(const std::string& named, const std::filesystem::path& program) {
    if (named == program.string()) {
        return true;
    }
    // Another name for the same file, such as a link in a folder on PATH.
    std::error_code ec;
    // With the error code form, a path that does not exist counts as a different program instead
    // of throwing.
    return std::filesystem::equivalent(named, program, ec);
}

Result<void> writeAtomically(const std::filesystem::path& target, std::string_view text) {
    static std::atomic<unsigned> counter{0};
    const std::string what = "cannot write " + target.string() + ": ";
    // Hidden and not ending in .desktop, so no session ever starts from a half-written file.
    const std::filesystem::path temporary =
        target.parent_path() /
        ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
         std::to_string(++counter) + ".tmp");
    UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.valid()) {
        return fail(what + systemReason(errno));
    }
    const auto giveUp = [&](int error) {
        file.reset();
        ::unlink(temporary.c_str());
        return fail(what + systemReason(error));
    };
    while (!text.empty()) {
        const ssize_t written = ::write(file.get(), text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return giveUp(errno);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(file.get()) != 0) {
        return giveUp(errno);
    }
    if (!file.close()) {
        return giveUp(errno);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail(what + systemReason(error));
    }
    return {};
}

// The file's text; nothing when it does not exist. Read with a limit, whatever the file is.
Result<std::optional<std::string>> readSmallFile(const std::filesystem::path& path) {
    const std::string what = "cannot read " + path.string() + ": ";
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::optional<std::string>();
        }
        return fail(what + systemReason(errno));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(what + systemReason(errno));
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxEntrySize) {
            return fail(what + "it is far too large for a login entry");
        }
    }
    return std::optional<std::string>(std::move(text));
}

Result<void> needConfigHome(const std::filesystem::path& configHome) {
    if (configHome.empty()) {
        return fail("cannot find the user's configuration folder: HOME is not set");
    }
    return {};
}

Result<void> needProgram(const std::filesystem::path& program) {
    if (program.empty()) {
        return fail("cannot find the path of this program");
    }
    return {};
}

}  // namespace

std::optional<std::string> desktopExecValue(std::string_view program) {
    const auto argument = execArgument(program);
    if (!argument) {
        return std::nullopt;
    }
    auto keys = newKeyFile();
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, argument->c_str());
    GCharPtr value(g_key_file_get_value(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    return std::string(value.get());
}

std::optional<std::string> desktopExecProgram(std::string_view value) {
    auto keys = newKeyFile();
    g_key_file_set_value(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                         std::string(value).c_str());
    GCharPtr line(g_key_file_get_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    if (!line) {
        return std::nullopt;  // a malformed escape
    }
    return execProgram(line.get());
}

XdgAutostart::XdgAutostart(std::filesystem::path configHome, std::filesystem::path program)
    : configHome_(std::move(configHome)), program_(std::move(program)) {}

// Linux keeps /proc/self/exe as a link to the running executable. A failed lookup leaves that path
// empty for enable() and isEnabled() to report.
XdgAutostart XdgAutostart::forThisProcess(const EnvLookup& env) {
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return XdgAutostart(userConfigHome(env).value_or(std::filesystem::path()),
                        ec ? std::filesystem::path() : program);
}

std::filesystem::path XdgAutostart::entryPath() const {
    return configHome_ / "autostart" / (std::string(kAppIdentifier) + ".desktop");
}

Result<void> XdgAutostart::enable() {
    if (auto found = needConfigHome(configHome_); !found) {
        return found;
    }
    if (auto found = needProgram(program_); !found) {
        return found;
    }
    const auto exec = execArgument(program_.string());
    if (!exec) {
        return fail("cannot start " + program_.string() +
                    " at login: its path holds characters a login entry cannot name");
    }
    const auto entry = entryPath();
    if (auto made = ensureFolder(entry.parent_path()); !made) {
        return fail("cannot create the folder " + entry.parent_path().string() + ": " +
                    made.error());
    }
    auto keys = newKeyFile();
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, build::kProductName);
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_COMMENT, build::kDescription);
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, exec->c_str());
    g_key_file_set_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_ICON, kAppIdentifier);
    g_key_file_set_boolean(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(keys.get(), kGroup, "X-GNOME-Autostart-enabled", TRUE);
    gsize length = 0;
    GCharPtr text(g_key_file_to_data(keys.get(), &length, nullptr));
    return writeAtomically(entry, std::string_view(text.get(), length));
}

// Needs no program path, so the entry can be removed even when that is unknown. An entry that is
// already gone counts as success.
Result<void> XdgAutostart::disable() {
    if (auto found = needConfigHome(configHome_); !found) {
        return found;
    }
    const auto entry = entryPath();
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        return fail("cannot remove " + entry.string() + ": " + systemReason(errno));
    }
    return {};
}

Result<bool> XdgAutostart::isEnabled() {
    if (auto found = needConfigHome(configHome_); !found) {
        return Error{found.error()};
    }
    if (auto found = needProgram(program_); !found) {
        return Error{found.error()};
    }
    auto text = readSmallFile(entryPath());
    if (!text) {
        return Error{text.error()};
    }
    if (!text.value()) {
        return false;
    }
    // An entry GLib cannot read starts nothing at login either.
    auto keys = newKeyFile();
    if (!g_key_file_load_from_data(keys.get(), text.value()->data(), text.value()->size(),
                                   G_KEY_FILE_NONE, nullptr)) {
        return false;
    }
    if (booleanKey(keys.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN) == true ||
        booleanKey(keys.get(), "X-GNOME-Autostart-enabled") == false) {
        return false;
    }
    GCharPtr exec(g_key_file_get_string(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    if (!exec) {
        return false;
    }
    const auto program = execProgram(exec.get());
    return program && namesProgram(*program, program_);
}

}  // namespace vk::gtk
