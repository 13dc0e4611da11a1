#pragma once
// Readable names for table tests, so a failing case names itself instead of printing the
// raw bytes of its struct.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace vk::testing {

// A test name made of the words of `text`: "exited with code 1" -> "ExitedWithCode1".
inline std::string wordsName(std::string_view text) {
    std::string out;
    bool startOfWord = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += startOfWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            startOfWord = false;
        } else {
            startOfWord = true;
        }
    }
    return out.empty() ? "Empty" : out;
}

// For cases with a `name` field: the test is called by it.
struct ByCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace vk::testing
