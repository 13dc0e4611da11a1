// Times the host's reading of a region the way the capture command runs it: the region is
// cut from a decoded picture in memory (the held screenshot; here the picture is the
// region, so the cut copies all of it) and recognised on a worker thread of its own, not
// the thread that serves commands. The picture's decoding is not timed: the capture never
// decodes a file.
//   bench_capture_ocr REPEATS IMAGE.png
//     -> {"seconds":[...],"result":{lines,width,height}} on one line
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/png_codec.h"
#include "capture/region.h"
#include "ocr/recognize.h"

namespace {

vk::Result<vk::Bytes> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return vk::fail(std::string("cannot open ") + path);
    }
    return vk::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: bench_capture_ocr REPEATS IMAGE.png\n";
        return 2;
    }
    const int repeats = std::stoi(argv[1]);
    auto bytes = readFile(argv[2]);
    if (!bytes) {
        std::cerr << bytes.error() << '\n';
        return 1;
    }
    auto image = vk::decodePng(bytes.value());
    if (!image) {
        std::cerr << image.error() << '\n';
        return 1;
    }
    vk::Json seconds = vk::Json::array();
    vk::Result<std::vector<vk::OcrLine>> lines = vk::fail("not run");
    for (int i = 0; i < repeats; ++i) {
        std::thread worker([&] {
            const auto started = std::chrono::steady_clock::now();
            const vk::Image& held = image.value();
            const vk::Image region = vk::cropImage(held, {0, 0, held.width, held.height});
            lines = vk::recognizeImage(region);
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        });
        worker.join();
        if (!lines) {
            std::cerr << lines.error() << '\n';
            return 1;
        }
    }
    const vk::RecognitionResult result{std::move(lines).value(), image.value().width,
                                       image.value().height};
    vk::Json out{{"seconds", seconds}, {"result", vk::toJson(result)}};
    std::cout << out.dump(-1, ' ', false, vk::Json::error_handler_t::replace) << '\n';
    return std::cout ? 0 : 1;
}
