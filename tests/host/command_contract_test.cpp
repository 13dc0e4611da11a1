// The command contract the pages are written against: ui/bridge/hostCommands.json must
// list exactly the commands the host registers, with their arguments, so the UI's own
// test can check every wrapper against it. After changing a command, rewrite the file
// with VELLUMKITE_WRITE_COMMANDS=1 build/tests/host_tests --gtest_filter='CommandContract*'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fake_platform.h"

namespace vk {
namespace {

const char* const kContractFile = VELLUMKITE_SOURCE_DIR "/ui/bridge/hostCommands.json";

TEST(CommandContract, TheFileThePagesAreCheckedAgainstListsEveryHostCommand) {
    testing::FakeHost host;
    ASSERT_TRUE(host.registry.problems().empty()) << host.registry.problems().front();
    const Json described = host.registry.describe();
    const std::string text = described.dump(2) + "\n";

    if (const char* write = std::getenv("VELLUMKITE_WRITE_COMMANDS"); write && *write == '1') {
        std::ofstream(kContractFile, std::ios::binary) << text;
    }
    std::ifstream file(kContractFile, std::ios::binary);
    ASSERT_TRUE(file) << kContractFile << " is missing";
    std::stringstream stored;
    stored << file.rdbuf();
    EXPECT_EQ(stored.str(), text)
        << "the host's commands changed: rewrite the file with VELLUMKITE_WRITE_COMMANDS=1";
}

}  // namespace
}  // namespace vk
