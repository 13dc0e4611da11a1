// Where an installed program finds what it needs and leaves what a user looks for: the
// inference program beside the executable or under libexec, the user's folders, and the
// log file with its bounded size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/folders.h"
#include "base/log.h"
#include "llm/llama_runner.h"
#include "model_test_support.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InferenceProgramLookup, BesideTheExecutableFirstThenLibexec) {
    testing::TempFolder root;
    const auto executable = root.path() / "usr" / "bin" / "vellumkite";
    const auto beside = root.path() / "usr" / "bin" / "llama-completion";
    const auto libexec = root.path() / "usr" / "libexec" / "vellumkite" / "llama-completion";

    // Neither is there: the error names the first place looked at.
    EXPECT_EQ(findLlamaProgram(executable), beside);
    testing::writeFile(libexec, "program");
    EXPECT_EQ(findLlamaProgram(executable), libexec);
    testing::writeFile(beside, "program");
    EXPECT_EQ(findLlamaProgram(executable), beside);
    // A folder of that name is no program.
    fs::remove(beside);
    fs::create_directories(beside);
    EXPECT_EQ(findLlamaProgram(executable), libexec);
}

TEST(UserFolders, FollowTheXdgVariablesAndHome) {
    const std::map<std::string, std::string> onlyHome{{"HOME", "/home/ann"}};
    auto folders = resolveAppFolders([&](const char* name) -> std::optional<std::string> {
        auto found = onlyHome.find(name);
        return found == onlyHome.end() ? std::nullopt : std::optional(found->second);
    });
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders.value().logFile(),
              "/home/ann/.local/state/com.vellumkite.app/vellumkite.log");
    EXPECT_EQ(folders.value().database(), "/home/ann/.config/com.vellumkite.app/vellumkite.db");

    const std::map<std::string, std::string> withState{
        {"HOME", "/home/ann"}, {"XDG_STATE_HOME", "/var/ann"}, {"XDG_CACHE_HOME", "relative"}};
    folders = resolveAppFolders([&](const char* name) -> std::optional<std::string> {
        auto found = withState.find(name);
        return found == withState.end() ? std::nullopt : std::optional(found->second);
    });
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders.value().logFile(), "/var/ann/com.vellumkite.app/vellumkite.log");
    // A relative XDG value is ignored, as the rules say.
    EXPECT_EQ(folders.value().cache, "/home/ann/.cache/com.vellumkite.app");
}

class LogFileTest : public ::testing::Test {
  protected:
    ~LogFileTest() override { log::closeFile(); }
    testing::TempFolder folder_;
};

TEST_F(LogFileTest, ErrorsGoToTheFileWithTheirTime) {
    const auto file = folder_.path() / "state" / "com.vellumkite.app" / "vellumkite.log";
    ASSERT_TRUE(log::alsoToFile(file));
    log::error("the tray could not be shown");
    const std::string text = readAll(file);
    EXPECT_NE(text.find("error: the tray could not be shown\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(10, 1), "T") << "lines start with the UTC time: " << text;
}

TEST_F(LogFileTest, RotatesAtItsLimitKeepingOneOldFile) {
    const auto file = folder_.path() / "vellumkite.log";
    auto old = file;
    old += ".1";
    ASSERT_TRUE(log::alsoToFile(file, 400));
    for (int i = 0; i < 40; ++i) {
        log::error("line number " + std::to_string(i));
    }
    ASSERT_TRUE(fs::exists(old));
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_LE(fs::file_size(old), 400u);
    EXPECT_FALSE(fs::exists(folder_.path() / "vellumkite.log.2"));
    // Nothing is lost across the cut: the old file ends where the new one goes on.
    const std::string newest = readAll(file);
    EXPECT_NE(newest.find("line number 39\n"), std::string::npos);
    EXPECT_EQ(readAll(old).find("line number 0\n"), std::string::npos)
        << "only one old file is kept";

    // A file left by an earlier run is appended to, and counted against the limit.
    log::closeFile();
    ASSERT_TRUE(log::alsoToFile(file, 400));
    log::error("after a restart");
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_NE(readAll(file).find("after a restart\n"), std::string::npos);
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeIsReported) {
    testing::writeFile(folder_.path() / "blocked", "a file in the way");
    auto opened = log::alsoToFile(folder_.path() / "blocked" / "vellumkite.log");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("blocked"), std::string::npos) << opened.error();
    log::error("still written to standard error");
}

}  // namespace
}  // namespace vk
