/*
 * Turns starting at login on and off by writing, deleting and reading one desktop entry in the
 * autostart folder under the user's configuration folder. enable() encodes the program's path with
 * desktopExecValue() and replaces the entry through a temporary file; isEnabled() reads it back,
 * decodes its Exec line with desktopExecProgram() and compares the result with this program.
 * Encoder and decoder must stay mirror images, or an entry written here could be reported as
 * disabled. The file on disk is the only lasting state; the object holds just two paths, and an
 * empty one is reported by the calls that need it.
 */
#include "platform/linux/xdg_autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "base/build_info.h"

namespace vk::gtk {
namespace {

constexpr std::size_t kMaxEntrySize = 64 * 1024;  // far more than any entry needs

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Closes the descriptor it holds when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; false when closing reported an error (a write that did not reach the file).
    bool close() {
        // The descriptor is given up before closing, so a second call or the destructor finds -1
        // and cannot close a number that has since been reused.
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Decodes each sequence to its code point and then checks the value. E2 82 AC takes three bytes:
// 2, then 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC, which is at least 0x800 and so
// accepted.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is rejected as
        // overlong.
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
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

// The escapes every string value of a desktop entry may use, applied when it is read.
std::optional<std::string> unescapeString(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A lone backslash at the end escapes nothing and makes the whole value unreadable, as
        // does an unknown escape.
        if (++i == value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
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

// Returns a view into the caller's text. The carriage return is dropped at the end only, so that
// files with Windows line endings read the same.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Values stay as raw text with their escapes in place; an empty optional means the key did not
// occur, which differs from an empty value.
struct EntryKeys {
    std::optional<std::string> exec;
    std::optional<std::string> hidden;
    std::optional<std::string> autostartEnabled;  // GNOME's own switch
};

// The keys that matter, from the [Desktop Entry] group; later lines win, as in GLib.
EntryKeys readKeys(std::string_view text) {
    EntryKeys keys;
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a final newline, find() gives npos: the rest is the last line, and the text is
        // emptied so that the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        // Only the first equals sign divides the line, so Exec=/bin/a --x=1 keeps --x=1 in its
        // value.
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        std::string value(trimmed(line.substr(equals + 1)));
        if (key == "Exec") {
            keys.exec = std::move(value);
        } else if (key == "Hidden") {
            keys.hidden = std::move(value);
        } else if (key == "X-GNOME-Autostart-enabled") {
            keys.autostartEnabled = std::move(value);
        }
    }
    return keys;
}

bool isTrue(const std::optional<std::string>& value) {
    return value && (*value == "true" || *value == "1");
}

bool isFalse(const std::optional<std::string>& value) {
    return value && (*value == "false" || *value == "0");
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

// Writes to a temporary file beside the target, then renames it over the target, so that a reader
// sees either the old entry or the whole new one. Being in the same folder keeps the rename within
// one file system. On each failure after the file was created, it is unlinked again.
Result<void> writeAtomically(const std::filesystem::path& target, std::string_view text) {
    static std::atomic<unsigned> counter{0};
    const std::string what = "cannot write " + target.string() + ": ";
    // Hidden and not ending in .desktop, so no session ever starts from a half-written file.
    const std::filesystem::path temporary =
        target.parent_path() /
        ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
         std::to_string(++counter) + ".tmp");
    // O_EXCL refuses a name that already exists; the process id and counter keep the names of
    // concurrent writers apart.
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file) {
        return fail(what + systemReason(errno));
    }
    // Takes the error number as an argument so it is fixed before close() and unlink() can change
    // errno.
    const auto giveUp = [&](int error) {
        file.close();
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
    // The data goes to disk before the rename, so a crash should not leave the new name on an
    // empty file.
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

// The file's text; nothing when it does not exist.
Result<std::optional<std::string>> readSmallFile(const std::filesystem::path& path) {
    const std::string what = "cannot read " + path.string() + ": ";
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        // ENOTDIR means a part of the path is a plain file, so the entry cannot exist either.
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
        // Checked after each chunk, so a huge or endless file stops soon after 65536 bytes;
        // exactly that many are accepted.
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

// Checks first, quotes second, escapes last. /a$b needs quotes and becomes "/a\$b", which is
// stored as "/a\\$b"; /a%b needs none and becomes /a%%b. An empty path or one that is not UTF-8
// gives nothing.
std::optional<std::string> desktopExecValue(std::string_view program) {
    if (program.empty() || !isValidUtf8(program)) {
        return std::nullopt;
    }
    bool quote = false;
    for (const char c : program) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, newline and carriage return have an escape of their own below; other control
        // characters have none.
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            return std::nullopt;
        }
        quote = quote || isReserved(c);
    }
    // First the quoting of the argument; a literal percent sign is "%%" either way.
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
    // Then the escapes of every string value on top, so one backslash in the path is four.
    std::string value;
    for (const char c : argument) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

// Reverses desktopExecValue() in the opposite order: string escapes, quotes, then percent signs.
// Takes the first argument only, so "/opt/a b" --quiet gives /opt/a b. Malformed input gives
// nothing instead of a guess.
std::optional<std::string> desktopExecProgram(std::string_view value) {
    const auto unescaped = unescapeString(value);
    if (!unescaped) {
        return std::nullopt;
    }
    std::string_view line = *unescaped;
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
                // Skips the backslash so that the character after it is added below, and an
                // escaped quote does not end the argument.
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
    // Settled before anything touches the disk, so an unusable path leaves no new folder or entry,
    // and an existing entry stays as it was.
    const auto exec = desktopExecValue(program_.string());
    if (!exec) {
        return fail("cannot start " + program_.string() +
                    " at login: its path holds characters a login entry cannot name");
    }
    const auto entry = entryPath();
    if (auto made = ensureFolder(entry.parent_path()); !made) {
        return fail("cannot create the folder " + entry.parent_path().string() + ": " +
                    made.error());
    }
    const std::string text = std::string("[Desktop Entry]\n") +
                             "Type=Application\n"
                             "Name=" +
                             build::kProductName + "\n" + "Comment=" + build::kDescription + "\n" +
                             "Exec=" + *exec + "\n" + "Icon=" + kAppIdentifier + "\n" +
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    return writeAtomically(entry, text);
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
    const EntryKeys keys = readKeys(*text.value());
    // An entry can be present yet switched off: by Hidden, by the GNOME key, or by having no Exec
    // line.
    if (isTrue(keys.hidden) || isFalse(keys.autostartEnabled) || !keys.exec) {
        return false;
    }
    const auto program = desktopExecProgram(*keys.exec);
    // An entry that starts a different program, such as another copy elsewhere, counts as not
    // enabled.
    return program && namesProgram(*program, program_);
}

}  // namespace vk::gtk
