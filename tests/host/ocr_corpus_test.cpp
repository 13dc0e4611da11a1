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

std::filesystem::path corpusFile(const std::string& name) {
    return std::filesystem::path(VELLUMKITE_FIXTURES) / "ocr-corpus" / name;
}

// White space runs, line breaks included, folded to one space.
std::string folded(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word) {
        out += out.empty() ? word : " " + word;
    }
    return out;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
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
        read += line.text + "\n";
    }
    read = folded(read);

    // Bytes, not characters: a wrong non-ASCII letter may count twice, which only makes
    // the check stricter.
    const double rate =
        static_cast<double>(editDistance(truth, read)) / static_cast<double>(truth.size());
    EXPECT_LE(rate, 0.02) << "expected: " << truth << "\nread:     " << read;
}

INSTANTIATE_TEST_SUITE_P(Smoke, CorpusPicture,
                         ::testing::Values("invoice", "dashboard-dark", "admin-users", "chat"),
                         [](const ::testing::TestParamInfo<const char*>& c) {
                             return testing::wordsName(c.param);
                         });

}  // namespace
}  // namespace vk
