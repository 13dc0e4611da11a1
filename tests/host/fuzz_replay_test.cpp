// Every picture the fuzzing of the PNG and picture decoding found, and its seeds, read
// again: each decodes or is refused with a message, and nothing crashes. bench/fuzz.sh
// adds findings to tests/fixtures/fuzz/png/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_picture_target.h"

namespace vk {
namespace {

TEST(FuzzReplay, EveryPictureDecodesOrIsRefusedWithAMessage) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"ocr", "fuzz/png"}) {
        const auto dir = std::filesystem::path(VELLUMKITE_FIXTURES) / folder;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        const auto outcome = testing::runPictureTarget(bytes);
        EXPECT_TRUE(outcome.decoded || !outcome.error.empty()) << file;
    }
}

}  // namespace
}  // namespace vk
