// The command line that runs this program from a shell: its name where the search path finds
// this very program, else its quoted path.
#include <gtest/gtest.h>

#include <fstream>

#include "base/invocation.h"

namespace vk {
namespace {

TEST(Invocation, ByNameOnlyWhereTheSearchPathFindsThisProgram) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("vellumkite-invocation-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "my build");
    const auto installed = root / "bin" / "vellumkite";
    const auto built = root / "my build" / "vellumkite";
    std::ofstream(installed) << "x";
    std::ofstream(built) << "y";
    const std::string path = "/nonexistent:" + (root / "bin").string();
    const EnvLookup env = [&](const char* name) -> std::optional<std::string> {
        return std::string(name) == "PATH" ? std::optional(path) : std::nullopt;
    };
    const EnvLookup noPath = [](const char*) -> std::optional<std::string> { return std::nullopt; };

    EXPECT_EQ(invocationOf(installed, "vellumkite", env), "vellumkite");
    // Another program of that name comes first on the path: only the full path runs this one.
    EXPECT_EQ(invocationOf(built, "vellumkite", env), "'" + built.string() + "'");
    EXPECT_EQ(invocationOf(installed, "vellumkite", noPath), installed.string());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vk
