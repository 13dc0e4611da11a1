// The shared text helpers: case folding that leaves non-ASCII bytes alone, and
// percent-encoding for page addresses, and text made safe for a terminal.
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

TEST(Text, TerminalSafeTextKeepsTabsAndLineFeedsAndReplacesOtherControls) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain\ttext\nnext line", "plain\ttext\nnext line"},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80"},
        {"\x1B[2Jcleared", r + "[2Jcleared"},                   // clear screen
        {"\x1B]0;title\x07", r + "]0;title" + r},               // window title
        {"\x1B]52;c;aGk=\x1B\\", r + "]52;c;aGk=" + r + "\\"},  // clipboard write
        {std::string("a\rb\x7F\x00"
                     "c",
                     6),
         "a" + r + "b" + r + r + "c"},  // CR, DEL, NUL
        {"\xC2\x9B"
         "31m red",
         r + "31m red"},  // C1 CSI as UTF-8
        {"\x9B"
         "31m",
         r + "31m"},                  // a lone 8-bit CSI byte
        {"\xC3", r},                  // cut-off sequence
        {"\xED\xA0\x80", r + r + r},  // a UTF-8 surrogate
        {"\xC0\x9B", r + r},          // overlong CSI
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalSafe(c.in), c.out) << testing::PrintToString(c.in);
    }
}

}  // namespace
}  // namespace vk
