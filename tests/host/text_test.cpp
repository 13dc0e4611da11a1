// The shared text helpers: case folding that leaves non-ASCII bytes alone, and
// percent-encoding for page addresses.
#include "base/text.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(Text, ComparesAsciiLettersWithoutCaseAndEverythingElseExactly) {
    EXPECT_TRUE(equalsIgnoringCase("Control+Shift+G", "control+SHIFT+g"));
    EXPECT_FALSE(equalsIgnoringCase("Ctrl", "Ctrl+"));
    EXPECT_FALSE(equalsIgnoringCase("É", "é")) << "only ASCII letters fold";
    EXPECT_FALSE(equalsIgnoringCase("[", "{")) << "punctuation is not a letter";
    EXPECT_TRUE(startsWithIgnoringCase("Location: /next", "location:"));
    EXPECT_FALSE(startsWithIgnoringCase("Loc", "location:"));
    EXPECT_EQ(asciiLowered("Image/PNG; Q=1"), "image/png; q=1");
}

TEST(Text, PercentEncodesEveryByteButTheUnreservedOnes) {
    EXPECT_EQ(percentEncode("No display found"), "No%20display%20found");
    EXPECT_EQ(percentEncode("a-b.c_d~e/f:g"), "a-b.c_d~e%2Ff%3Ag");
    EXPECT_EQ(percentEncode("é"), "%C3%A9");
}

}  // namespace
}  // namespace vk
