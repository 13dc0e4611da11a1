// Start at login through a freedesktop autostart entry, in a folder of the test's own: the
// entry GLib reads back starts exactly this program however odd its path, and every failure
// is one sentence that leaves no half-written file behind.
#include "platform/linux/xdg_autostart.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace vk::gtk {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and path_ is taken from it only after the call. If it throws here, the
        // destructor does not run and nothing gets removed.
        std::string pattern = (fs::temp_directory_path() / "vellumkite-autostart-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken write permission from the autostart folder, and remove_all could
        // then not delete the entry in it. The error codes are ignored because often there is no
        // such folder, and a destructor must not throw.
        fs::permissions(path_ / "autostart", fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the first object may still be using
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on. An existing file is overwritten.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator skips only "." and "..", so a leftover file with a leading dot would be listed
    // too. The order is unspecified, which does not matter while callers expect a single name. A
    // missing folder throws.
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    return names;
}

// Makes an empty executable file at `path`: GLib takes an entry only when its program exists.
void makeProgram(const fs::path& path) {
    writeFile(path, "");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(XdgAutostart, EnableWritesAnEntryGLibStartsThisProgramFrom) {
    TempFolder config;
    // One path with a space, double quotes, a dollar sign, backticks, a backslash and an
    // apostrophe, so that the quoting and the string escapes are both needed. It lies inside the
    // temporary folder and goes away with it.
    const fs::path program =
        config.path() / "Vellum Kite \"beta\"" / "$HOME `id` \\o it's" / "vellumkite";
    makeProgram(program);
    XdgAutostart autostart(config.path(), program);
    ASSERT_TRUE(autostart.enable().ok());

    const fs::path entry = config.path() / "autostart" / "com.vellumkite.app.desktop";
    EXPECT_EQ(autostart.entryPath(), entry);
    // The entry has to be the only name in the folder, so a helper file left over from writing it
    // would fail here.
    EXPECT_EQ(folderNames(entry.parent_path()), std::vector<std::string>{entry.filename()});

    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
    GError* error = nullptr;
    // The message is evaluated only when the load fails, which is when GLib has set the error; on
    // success the pointer stays null and is not touched.
    ASSERT_TRUE(g_key_file_load_from_file(keys.get(), entry.c_str(), G_KEY_FILE_NONE, &error))
        << error->message;
    // g_key_file_get_string already undoes the string escapes, so Exec comes back with only its
    // quoting left. The marker tells an absent key from one with an empty value.
    const auto text = [&](const char* key) {
        std::unique_ptr<char, decltype(&g_free)> value(
            g_key_file_get_string(keys.get(), "Desktop Entry", key, nullptr), g_free);
        return value ? std::string(value.get()) : std::string("(missing)");
    };
    EXPECT_EQ(text("Type"), "Application");
    EXPECT_EQ(text("Name"), "Vellumkite");
    EXPECT_EQ(text("X-GNOME-Autostart-enabled"), "true");
    EXPECT_NE(text("Icon"), "(missing)");
    EXPECT_NE(text("Comment"), "(missing)");

    // GLib undoes the string escapes, then the quoting, as a session starting it would;
    // it takes the entry only when the program so found exists.
    std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> info(
        g_desktop_app_info_new_from_filename(entry.c_str()), g_object_unref);
    EXPECT_NE(info, nullptr) << "GLib does not take it for an application entry";
    int argc = 0;
    char** argv = nullptr;
    // The second layer: a dollar sign stands in the file as \\$, the key file reader makes \$ of
    // it, and the shell parser makes $ of that. The parser does not undo doubled percent signs, so
    // those are left to the table of values in the next test.
    ASSERT_TRUE(g_shell_parse_argv(text("Exec").c_str(), &argc, &argv, nullptr));
    std::unique_ptr<char*, decltype(&g_strfreev)> owned(argv, g_strfreev);
    ASSERT_EQ(argc, 1) << "no arguments besides the program: " << text("Exec");
    EXPECT_EQ(argv[0], program.string());

    // The same entry now goes through the class's own reader, which has to agree with what GLib
    // found.
    const auto enabled = autostart.isEnabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error();
    EXPECT_TRUE(enabled.value());
}

TEST(XdgAutostart, ExecValuesFollowTheDesktopEntryQuotingRules) {
    struct Case {
        std::string program;
        std::string value;  // as it stands in the file
    };
    // Two layers apply in turn. For /opt/a\b quoting turns the backslash into two and string
    // escaping doubles both, giving four in the file and eight in this source. A percent sign is
    // doubled without needing quotes, an apostrophe needs quotes but no escape, and a newline
    // becomes \n. UTF-8 letters pass unchanged.
    for (const Case& c : std::vector<Case>{
             {"/usr/bin/vellumkite", "/usr/bin/vellumkite"},
             {"/opt/100%/vellumkite", "/opt/100%%/vellumkite"},
             {"/opt/a b/vellumkite", "\"/opt/a b/vellumkite\""},
             // A literal dollar sign is \\$ and a literal backslash four of them.
             {"/opt/$x/vellumkite", "\"/opt/\\\\$x/vellumkite\""},
             {"/opt/a\\b/vellumkite", "\"/opt/a\\\\\\\\b/vellumkite\""},
             {"/opt/\"q\"/`c`/vellumkite", "\"/opt/\\\\\"q\\\\\"/\\\\`c\\\\`/vellumkite\""},
             {"/opt/it's/vellumkite", "\"/opt/it's/vellumkite\""},
             {"/opt/line\nbreak/vellumkite", "\"/opt/line\\nbreak/vellumkite\""},
             {"/opt/gr\xc3\xbc\xc3\x9f/vellumkite", "/opt/gr\xc3\xbc\xc3\x9f/vellumkite"},
         }) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(desktopExecValue(c.program), c.value);
        // Reading must be the exact inverse of writing, otherwise isEnabled would not recognise an
        // entry that enable wrote.
        EXPECT_EQ(desktopExecProgram(c.value), c.program);
    }
    // Paths a desktop entry cannot carry.
    for (const std::string program :
         {"", "/opt/\x01/vellumkite", "/opt/\xff/vellumkite", "/opt/\xc0\xaf/vellumkite"}) {
        // In turn: no path at all, a control character, a byte that never occurs in UTF-8, and an
        // overlong encoding of the slash, which is invalid UTF-8 as well. The newline in the table
        // is accepted because it has an escape of its own.
        EXPECT_EQ(desktopExecValue(program), std::nullopt) << program;
    }
}

TEST(XdgAutostart, ReadsTheProgramFromHandWrittenExecLines) {
    // Only the first word counts, so arguments and field codes after it are dropped. There is no
    // program when a quote stays open, when text follows the closing quote directly, when an
    // escape is unknown, or when the line is empty or starts with a field code.
    const std::map<std::string, std::optional<std::string>> cases = {
        {"\"/opt/a b/vellumkite\" --hidden %U", "/opt/a b/vellumkite"},
        {"/usr/bin/vellumkite --flag", "/usr/bin/vellumkite"},
        {"\"/opt/unterminated", std::nullopt},
        {"\"/opt/a\"b", std::nullopt},
        {"/opt/a\\sb/vellumkite", "/opt/a"},  // "\s" is a space, and unquoted it splits
        {"\"/opt/\\q\"", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, program] : cases) {
        EXPECT_EQ(desktopExecProgram(value), program) << value;
    }
}

TEST(XdgAutostart, IsEnabledOnlyWhenTheEntryStartsThisProgram) {
    struct Case {
        const char* what;
        std::optional<std::string> entry;  // nothing: no file
        bool enabled;
    };
    // The head leaves the Desktop Entry group open, so lines appended to it belong to that group
    // until another header comes. That is how the case with the Desktop Action header moves our
    // Exec line out of reach.
    const std::string head = "[Desktop Entry]\nType=Application\nName=Vellumkite\n";
    const std::string ours = "Exec=\"/opt/a b/vellumkite\"\n";
    for (const Case& c : std::vector<Case>{
             {"no entry", std::nullopt, false},
             {"ours", head + ours, true},
             {"ours, spaces around =", head + "Exec = \"/opt/a b/vellumkite\"\n", true},
             {"ours, with arguments", head + "Exec=\"/opt/a b/vellumkite\" --hidden\n", true},
             {"hidden", head + ours + "Hidden=true\n", false},
             {"switched off in GNOME", head + ours + "X-GNOME-Autostart-enabled=false\n", false},
             {"another program", head + "Exec=/usr/bin/other-program\n", false},
             {"ours only in another group", head + "[Desktop Action x]\n" + ours, false},
             {"no Exec", head, false},
         }) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so that the "no entry" case really has none and no entry
        // carries over to the next.
        TempFolder config;
        // No program is made at this path, so the answer has to come from the entry and not from
        // whether the program exists.
        XdgAutostart autostart(config.path(), "/opt/a b/vellumkite");
        if (c.entry) {
            writeFile(autostart.entryPath(), *c.entry);
        }
        const auto enabled = autostart.isEnabled();
        // Even a missing entry or one without Exec is a plain "off", not an error.
        ASSERT_TRUE(enabled.ok()) << enabled.error();
        EXPECT_EQ(enabled.value(), c.enabled);
    }
}

TEST(XdgAutostart, DisableRemovesTheEntryAndAMissingOneIsAlreadyOff) {
    TempFolder config;
    XdgAutostart autostart(config.path(), "/opt/vellumkite");
    ASSERT_TRUE(autostart.disable().ok()) << "no autostart folder at all";
    ASSERT_TRUE(autostart.enable().ok());
    ASSERT_TRUE(autostart.disable().ok());
    EXPECT_FALSE(fs::exists(autostart.entryPath()));
    EXPECT_TRUE(fs::exists(config.path() / "autostart")) << "the folder is not ours alone";
    const auto enabled = autostart.isEnabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error();
    EXPECT_FALSE(enabled.value());
    // Unlike the first call, the folder now exists and only the entry is missing; both count as
    // already off.
    EXPECT_TRUE(autostart.disable().ok());
}

TEST(XdgAutostart, EnableReplacesAHiddenOrForeignEntry) {
    TempFolder config;
    XdgAutostart autostart(config.path(), "/opt/vellumkite");
    // Either the Hidden key or the other program would be enough to make isEnabled answer false,
    // so enable has to replace both.
    writeFile(autostart.entryPath(),
              "[Desktop Entry]\nType=Application\nExec=/opt/old/vellumkite\nHidden=true\n");
    ASSERT_TRUE(autostart.enable().ok());
    EXPECT_EQ(readFile(autostart.entryPath()).find("Hidden"), std::string::npos);
    // This also shows that an entry is there at all, since a missing file would hold no "Hidden"
    // either.
    EXPECT_TRUE(autostart.isEnabled().value());
}

TEST(XdgAutostart, FailuresAreOneSentenceAndLeaveNothingHalfWritten) {
    {
        SCOPED_TRACE("a folder where the entry belongs");
        TempFolder config;
        XdgAutostart autostart(config.path(), "/opt/vellumkite");
        // With a folder at the entry's own path, the autostart folder itself is fine and only
        // putting the entry in place can fail.
        fs::create_directories(autostart.entryPath());
        const auto enabled = autostart.enable();
        ASSERT_FALSE(enabled.ok());
        EXPECT_EQ(enabled.error(),
                  "cannot write " + autostart.entryPath().string() + ": Is a directory");
        EXPECT_EQ(folderNames(config.path() / "autostart"),
                  std::vector<std::string>{"com.vellumkite.app.desktop"});
        EXPECT_TRUE(fs::is_directory(autostart.entryPath()));

        // The folder is empty, so a removal that also takes empty directories, as
        // std::filesystem::remove does, would succeed here. An error is demanded instead.
        const auto disabled = autostart.disable();
        ASSERT_FALSE(disabled.ok());
        EXPECT_EQ(disabled.error(),
                  "cannot remove " + autostart.entryPath().string() + ": Is a directory");
        EXPECT_TRUE(fs::is_directory(autostart.entryPath())) << "a folder is never removed";
        const auto asked = autostart.isEnabled();
        ASSERT_FALSE(asked.ok());
        EXPECT_EQ(asked.error(),
                  "cannot read " + autostart.entryPath().string() + ": Is a directory");
    }
    {
        SCOPED_TRACE("a file where the autostart folder belongs");
        TempFolder config;
        writeFile(config.path() / "autostart", "not a folder");
        XdgAutostart autostart(config.path(), "/opt/vellumkite");
        const auto enabled = autostart.enable();
        ASSERT_FALSE(enabled.ok());
        // Only the start is compared, which leaves the system's reason after the colon open.
        EXPECT_TRUE(enabled.error().starts_with("cannot create the folder " +
                                                (config.path() / "autostart").string() + ": "))
            << enabled.error();
        EXPECT_EQ(readFile(config.path() / "autostart"), "not a folder");
        // Nothing can exist beneath a plain file, so disable and isEnabled treat this like a
        // missing entry, while enable has to report it.
        EXPECT_TRUE(autostart.disable().ok()) << "there is no entry to remove";
        EXPECT_FALSE(autostart.isEnabled().value());
    }
    {
        SCOPED_TRACE("a path no entry can name");
        TempFolder config;
        XdgAutostart autostart(config.path(), "/opt/\x01/vellumkite");
        const auto enabled = autostart.enable();
        ASSERT_FALSE(enabled.ok());
        EXPECT_NE(enabled.error().find("its path holds characters a login entry cannot name"),
                  std::string::npos)
            << enabled.error();
        // The refusal must come before an entry is written, not after.
        EXPECT_FALSE(fs::exists(config.path() / "autostart" / "com.vellumkite.app.desktop"));
    }
}

TEST(XdgAutostart, AReadOnlyFolderKeepsTheOldEntry) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    TempFolder config;
    XdgAutostart autostart(config.path(), "/opt/new/vellumkite");
    const std::string old = "[Desktop Entry]\nType=Application\nExec=/opt/old/vellumkite\n";
    writeFile(autostart.entryPath(), old);
    // Reading and entering stay allowed, so the entry can still be read and listed, but no name
    // can be added, replaced or removed. The entry file itself stays writable, so the expected
    // refusal depends on enable needing to change the folder.
    fs::permissions(config.path() / "autostart", fs::perms::owner_read | fs::perms::owner_exec);

    const auto enabled = autostart.enable();
    ASSERT_FALSE(enabled.ok());
    EXPECT_EQ(enabled.error(),
              "cannot write " + autostart.entryPath().string() + ": Permission denied");
    EXPECT_EQ(readFile(autostart.entryPath()), old);
    EXPECT_EQ(folderNames(config.path() / "autostart"),
              std::vector<std::string>{"com.vellumkite.app.desktop"});
    const auto disabled = autostart.disable();
    ASSERT_FALSE(disabled.ok());
    EXPECT_EQ(disabled.error(),
              "cannot remove " + autostart.entryPath().string() + ": Permission denied");
}

TEST(XdgAutostart, ThisProcessUsesTheXdgConfigFolderAndItsOwnExecutable) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* configHome;  // nullptr: none can be found
    };
    // Only an absolute XDG_CONFIG_HOME counts; unset, empty and relative values fall back to
    // .config under HOME. With "config" and no HOME nothing is left to use.
    for (const Case& c : std::vector<Case>{
             {"XDG_CONFIG_HOME",
              {{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/u"}},
              "/x/config"},
             {"unset", {{"HOME", "/home/u"}}, "/home/u/.config"},
             {"empty", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config"},
             {"relative", {{"XDG_CONFIG_HOME", "config"}, {"HOME", "/home/u"}}, "/home/u/.config"},
             {"no home", {{"XDG_CONFIG_HOME", "config"}}, nullptr},
         }) {
        SCOPED_TRACE(c.what);
        // The environment comes in as a lookup function, so the cases need not change the
        // variables of the test process. An unset name gives nullopt, which stays distinct from an
        // empty value.
        auto autostart =
            XdgAutostart::forThisProcess([&c](const char* name) -> std::optional<std::string> {
                const auto it = c.env.find(name);
                return it == c.env.end() ? std::nullopt : std::optional(it->second);
            });
        if (c.configHome != nullptr) {
            // Only the path is compared and enable is not called, so nothing is written under
            // these made-up homes.
            EXPECT_EQ(autostart.entryPath(),
                      fs::path(c.configHome) / "autostart" / "com.vellumkite.app.desktop");
        } else {
            // forThisProcess still returns an object when it finds no folder; the problem comes
            // out as the error of enable.
            const auto enabled = autostart.enable();
            ASSERT_FALSE(enabled.ok());
            EXPECT_EQ(enabled.error(),
                      "cannot find the user's configuration folder: HOME is not set");
        }
    }

    // The running test program, found through /proc, is the one the entry starts.
    TempFolder config;
    // Both objects share one folder, but this one is given its program explicitly. It reports
    // enabled only if the entry written by the other names that same executable.
    XdgAutostart self(config.path(), fs::read_symlink("/proc/self/exe"));
    auto found = XdgAutostart::forThisProcess([&config](const char* name) {
        return std::string(name) == "XDG_CONFIG_HOME" ? std::optional(config.path().string())
                                                      : std::nullopt;
    });
    ASSERT_TRUE(found.enable().ok());
    EXPECT_TRUE(self.isEnabled().value());
}

}  // namespace
}  // namespace vk::gtk
