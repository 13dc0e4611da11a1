/*
 * Runs one recognition from argument check to JSON on a single line, stopping with exit code 1 at
 * the first step that fails.
 */
#include "ocr/ocr_cli.h"

#include <iostream>

#include "base/json.h"

#include "ocr/recognize.h"

namespace vk {

int runOcrCli(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: vellumkite ocr IMAGE.png\n";
        return 1;
    }
    auto result = recognizeImageFileWithSize(argv[1]);
    if (!result) {
        std::cerr << result.error() << '\n';
        return 1;
    }
    // Invalid UTF-8 in the text is replaced; the default handler would throw.
    std::cout << toJson(result.value()).dump(-1, ' ', false, Json::error_handler_t::replace)
              << '\n';
    // Buffered output may fail only when flushed, so the stream is tested afterwards.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "cannot write the recognition result\n";
        return 1;
    }
    return 0;
}

}  // namespace vk
