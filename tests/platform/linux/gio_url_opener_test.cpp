// Web addresses handed to the desktop's default handler through GIO, with a handler of the
// test's own: a script that writes down the address it was started with. GIO reads the XDG
// folders once, at its first use, so the opening happens in a fresh run of this test
// program whose environment points at the test's folders.
#include "platform/linux/gio_url_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vk::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUrlVariable = "VELLUMKITE_TEST_OPEN_URL";
constexpr const char* kResultVariable = "VELLUMKITE_TEST_OPEN_RESULT";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The part that runs in the fresh process: opens the address it is given and writes down
// "ok" or the error. Skipped in ordinary runs.
TEST(GioUrlOpenerChild, OpensTheAddressItIsGiven) {
    const char* url = std::getenv(kUrlVariable);
    const char* result = std::getenv(kResultVariable);
    if (url == nullptr || result == nullptr) {
        GTEST_SKIP() << "started only by the GioUrlOpener tests";
    }
    GioUrlOpener opener;
    const auto opened = opener.open(url);
    writeFile(result, opened.ok() ? "ok" : "error: " + opened.error());
}

class GioUrlOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vellumkite-open-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    // A handler for https addresses, made the default in the test's own mimeapps.list.
    void installHandler() const {
        const fs::path script = home_ / "browser.sh";
        writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (home_ / "seen.part").string() +
                              "\"\nmv \"" + (home_ / "seen.part").string() + "\" \"" +
                              (home_ / "seen").string() + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
        writeFile(home_ / "data" / "applications" / "vellumkite-test-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.string() +
                      " %u\nMimeType=x-scheme-handler/https;\n");
        writeFile(home_ / "config" / "mimeapps.list",
                  "[Default Applications]\n"
                  "x-scheme-handler/https=vellumkite-test-browser.desktop\n");
    }

    // Runs the child test above with the XDG folders inside the test's folder; returns what
    // it wrote down.
    std::string openInFreshProcess(const std::string& url) const {
        const std::map<std::string, std::string> overrides = {
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_DATA_DIRS", (home_ / "no-system-data").string()},
            {"XDG_CONFIG_DIRS", (home_ / "no-system-config").string()},
            {kUrlVariable, url},
            {kResultVariable, (home_ / "result").string()},
        };
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            if (!overrides.contains(variable.substr(0, variable.find('=')))) {
                variables.push_back(variable);
            }
        }
        for (const auto& [name, value] : overrides) {
            variables.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (auto& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);

        const std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=GioUrlOpenerChild.*";
        std::vector<char*> argv = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int started =
            posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) {
            return "could not start the child";
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return "the child failed";
        }
        return readFile(home_ / "result");
    }

    // What the handler was started with, once it has written it (about five seconds at most).
    std::string seenByHandler() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(home_ / "seen") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return readFile(home_ / "seen");
    }

    fs::path home_;
};

TEST_F(GioUrlOpenerTest, StartsTheDefaultHandlerWithTheAddress) {
    installHandler();
    const std::string url = "https://vellumkite.com/privacy?from=settings&x=%20#top";
    ASSERT_EQ(openInFreshProcess(url), "ok");
    EXPECT_EQ(seenByHandler(), url);
}

TEST_F(GioUrlOpenerTest, NoHandlerIsAnError) {
    const std::string result = openInFreshProcess("https://vellumkite.com/privacy");
    EXPECT_TRUE(result.starts_with("error: The address could not be opened: ")) << result;
    EXPECT_FALSE(fs::exists(home_ / "seen"));
}

}  // namespace
}  // namespace vk::gtk
