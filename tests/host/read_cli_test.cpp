// The arguments of `vellumkite read`: one file, an optional known format and --long.
#include <gtest/gtest.h>

#include "lib/read_arguments.h"

namespace vk {
namespace {

// Each row gives the arguments, then the file, format and long flag expected from them. A row
// whose file is std::nullopt expects a refusal, as for two files, no file, a --format without a
// value or the unknown format html, and its format is then not compared.
TEST(ReadArguments, TakesOneFileAndAKnownFormat) {
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> file;
        std::string format;
        bool allowLong = false;
    } cases[] = {
        {{"notes.txt"}, "notes.txt", "plain"},
        {{"notes.txt", "--format", "rich"}, "notes.txt", "rich"},
        {{"--long", "big.txt"}, "big.txt", "plain", true},
        {{"big.txt", "--format", "markdown", "--long"}, "big.txt", "markdown", true},
        {{"--format", "markdown", "notes.md"}, "notes.md", "markdown"},
        {{"notes.md", "--format=visual"}, "notes.md", "visual"},
        {{}, std::nullopt, ""},
        {{"a.txt", "b.txt"}, std::nullopt, ""},
        {{"a.txt", "--format", "html"}, std::nullopt, ""},
        {{"a.txt", "--format"}, std::nullopt, ""},
        {{"--verbose", "a.txt"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parseReadArguments(c.args);
        // Comparing the two has_value() results catches a wrong refusal as well as a wrong
        // acceptance, and stopping here on a mismatch keeps *c.file below from being read when it
        // is empty.
        ASSERT_EQ(parsed.has_value(), c.file.has_value()) << testing::PrintToString(c.args);
        if (parsed) {
            EXPECT_EQ(parsed->file, *c.file);
            EXPECT_EQ(parsed->format, c.format);
            EXPECT_EQ(parsed->allowLong, c.allowLong);
        }
    }
}

}  // namespace
}  // namespace vk
