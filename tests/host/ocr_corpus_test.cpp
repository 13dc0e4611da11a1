// A few pictures of the rendered screen corpus, read end to end: the text must come back
// in reading order with at most 2% of its characters wrong. The full corpus, with times
// and the bare engine for comparison, is measured by bench/ocr-quality.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ocr/recognize.h"
#include "test_names.h"

namespace vk {
namespace {

// A case's picture and its ground truth share one stem: "chat" leads to chat.png for the
// recogniser and chat.txt for the expected text.
std::filesystem::path corpusFile(const std::string& name) {
    return std::filesystem::path(VELLUMKITE_FIXTURES) / "ocr-corpus" / name;
}

// White space runs, line breaks included, folded to one space.
std::string folded(const std::string& text) {
    // Extraction drops leading and trailing white space too, so "a\n\n b " becomes "a b" and text
    // that is all blank becomes an empty string.
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word) {
        out += out.empty() ? word : " " + word;
    }
    return out;
}

// Levenshtein distance in bytes: the fewest insertions, deletions and substitutions that turn `a`
// into `b`, so "cat" and "cut" are 1 apart. Two rows of the table are enough because a cell
// depends on its own row and the one above.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        // Row zero: an empty prefix of `a` needs j insertions to become the first j bytes of `b`.
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The three candidates are deleting a[i - 1], inserting b[j - 1], and pairing the two
            // bytes, which is free when they are equal.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    // The swap leaves the last finished row in `previous`; with an empty `a` that is still row
    // zero, which gives b.size().
    return previous[b.size()];
}

class CorpusPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusPicture, IsReadWithFewCharacterErrors) {
    const std::string name = GetParam();
    std::ifstream truthFile(corpusFile(name + ".txt"));
    ASSERT_TRUE(truthFile) << "missing ground truth for " << name;
    const std::string truth = folded(std::string(std::istreambuf_iterator<char>(truthFile), {}));

    const auto lines = recognizeImageFile(corpusFile(name + ".png"));
    ASSERT_TRUE(lines) << lines.error();
    std::string read;
    for (const auto& line : lines.value()) {
        // The line break keeps the last word of one line from fusing with the first of the next.
        // Folding then makes it a space, so where lines break does not count as an error, but
        // their order does.
        read += line.text + "\n";
    }
    read = folded(read);

    // Bytes, not characters: a wrong non-ASCII letter may count twice, which only makes
    // the check stricter.
    const double rate =
        static_cast<double>(editDistance(truth, read)) / static_cast<double>(truth.size());
    // The rate is relative to the truth, so 500 bytes of truth allow 10 edits. Text read in excess
    // counts as edits as well.
    EXPECT_LE(rate, 0.02) << "expected: " << truth << "\nread:     " << read;
}

INSTANTIATE_TEST_SUITE_P(Smoke, CorpusPicture,
                         ::testing::Values("invoice", "dashboard-dark", "admin-users", "chat",
                                           "article-columns", "plain-table", "form-columns",
                                           "dense-4k"),
                         [](const ::testing::TestParamInfo<const char*>& c) {
                             // GoogleTest takes letters, digits and underscores in a case name, so
                             // a stem with a hyphen such as "dashboard-dark" cannot be used
                             // directly.
                             return testing::wordsName(c.param);
                         });

std::vector<std::string> linesOf(const std::string& name) {
    const auto lines = recognizeImageFile(corpusFile(name + ".png"));
    // A fatal assertion needs a function returning void, so a failed read is recorded here and the
    // caller goes on with an empty list.
    EXPECT_TRUE(lines) << lines.error();
    std::vector<std::string> out;
    if (lines) {
        for (const auto& line : lines.value()) {
            out.push_back(folded(line.text));
        }
    }
    return out;
}

// One entry for each line of the truth file, folded the same way as the recognised lines so that
// the two can be compared directly.
std::vector<std::string> truthOf(const std::string& name) {
    std::ifstream in(corpusFile(name + ".txt"));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(folded(line));
    }
    return out;
}

// Whether some recognised line matches `truth` with at most 5% of its characters wrong.
bool found(const std::vector<std::string>& read, const std::string& truth) {
    return std::any_of(read.begin(), read.end(), [&](const std::string& line) {
        // Multiplying by 20 keeps the 5% test in whole numbers. A text under 20 bytes must match
        // exactly, since one edit already gives 20; one of 40 bytes may have two edits.
        return 20 * editDistance(truth, line) <= truth.size();
    });
}

struct LinesCase {
    const char* picture;
    const char* what;
    // Each must be read exactly; when there are none, every truth line must be found.
    std::vector<std::string> expected;
    bool nothingElse = false;  // no line beyond the truth's
};

class CorpusLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CorpusLines, AreFoundAsTheyStand) {
    const LinesCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const auto read = linesOf(c.picture);
    const auto truth = truthOf(c.picture);
    for (const auto& line : c.expected) {
        // The whole line must be equal, so two pills run together as "bug billing" would not count
        // as "bug". The long recipients line of the mail header has 78 bytes and would get three
        // free errors from found().
        EXPECT_NE(std::find(read.begin(), read.end(), line), read.end()) << "missing: " << line;
    }
    if (c.expected.empty()) {
        for (const auto& line : truth) {
            EXPECT_TRUE(found(read, line)) << "missing: " << line;
        }
    }
    if (c.nothingElse) {
        for (const auto& line : read) {
            // The arguments are swapped here: each recognised line is sought among the truth
            // lines, and the allowance is 5% of the recognised line's length.
            EXPECT_TRUE(found(truth, line)) << "not in the picture's truth: " << line;
        }
    }
}

// A case with an empty list and `true`, such as "crop-table", is checked both ways: no truth line
// may be missing and no other line may appear.
INSTANTIATE_TEST_SUITE_P(
    Screens, CorpusLines,
    ::testing::Values(
        LinesCase{"issue-tracker",
                  "white text on coloured pills with little padding",
                  {"bug", "billing", "auth", "enhancement", "priority: high"}},
        LinesCase{"mixed-sizes",
                  "a large pale first letter, bullets",
                  {"Orange, the new black!", "• Two cushions, 45 x 45 cm",
                   "• One throw, 130 x 170 cm", "• A care card"}},
        LinesCase{"settings-switches", "rows with switches keep their words, knobs go", {}, true},
        LinesCase{"crop-lines", "lines cut by the picture's edge are left out", {}, true},
        LinesCase{"crop-table", "the cells of a cropped table", {}, true},
        LinesCase{"mail-header",
                  "an e-mail header in 12 px antialiased text",
                  {"Tomasz Nowak <tomasz.nowak@northwind.io>",
                   "Finance Team <finance@northwind.io>; Ana Souza <ana.souza+budget@northwind.io>",
                   "Tue, 14 May 2024 08:17"}}),
    [](const ::testing::TestParamInfo<LinesCase>& c) {
        return testing::wordsName(c.param.picture);
    });

}  // namespace
}  // namespace vk
