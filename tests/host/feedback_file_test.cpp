/*
 * Checks that saveFeedback writes each message to a text file of its own and returns the path, or
 * an error when the folder cannot be made. Both tests use real files under the test temp
 * directory. The caller passes in the time, so the first message's whole text can be compared.
 */
#include "system/feedback_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vk {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FeedbackFile, KeepsEveryMessageInItsOwnFile) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "feedback-test";
    std::filesystem::remove_all(folder);
    // Fixed so that the Date line is too: 1,790,000,000 seconds leave 51,200 after whole days,
    // which is 14:13:20.
    const auto now = std::chrono::system_clock::from_time_t(1'790'000'000);

    auto first = saveFeedback(folder / "nested",
                              {"Tables lose a column", "me@example.org", "0.1.0", "linux"}, now);
    auto second =
        saveFeedback(folder / "nested", {"Second thought", std::nullopt, "0.1.0", "linux"}, now);
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    // Both saves got the same time, so the time alone cannot keep the paths apart.
    EXPECT_NE(first.value(), second.value());
    EXPECT_EQ(readFile(first.value()),
              "Date: 2026-09-21T14:13:20Z\nVersion: 0.1.0\nOS: linux\nReply to: me@example.org\n\n"
              "Tables lose a column\n");
    EXPECT_EQ(readFile(second.value()).find("Reply to"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(FeedbackFile, ReportsAFolderThatCannotBeMade) {
    const auto blocker = std::filesystem::path(::testing::TempDir()) / "feedback-blocker";
    // No folder can be created below a plain file, whatever rights the user running the test has.
    std::ofstream(blocker) << "a file where the folder should be";
    const auto saved = saveFeedback(blocker / "feedback", {"hi there", {}, "0.1.0", "linux"},
                                    std::chrono::system_clock::now());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().rfind("cannot save the feedback: ", 0), 0u) << saved.error();
    std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace vk
