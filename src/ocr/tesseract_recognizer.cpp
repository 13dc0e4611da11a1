#include "ocr/tesseract_recognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ocr/ocr_languages.h"

namespace vk {
namespace {

// Tesseract keeps coordinates in 16-bit integers.
constexpr std::uint32_t kMaxSide = 32767;

// Settings applied before every recognition, so nothing one call changes leaks into the
// next. Sauvola's local thresholding keeps text on dark bars and mixed light and dark
// regions; the global default loses whole areas of such screenshots.
constexpr std::pair<const char*, const char*> kSettings[] = {
    {"thresholding_method", "2"},
    {"tessedit_pageseg_mode", "3"},  // automatic page segmentation, no orientation detection
};

struct Engine {
    OcrLanguages languages;
    tesseract::TessBaseAPI api;
};

// One engine per worker thread, created on first use and kept for the thread's life.
thread_local std::unique_ptr<Engine> threadEngine;

Result<tesseract::TessBaseAPI*> engineFor(const OcrLanguages& languages) {
    if (threadEngine && threadEngine->languages == languages) {
        return &threadEngine->api;
    }
    threadEngine.reset();
    silenceTesseractLog();
    auto engine = std::make_unique<Engine>();
    engine->languages = languages;
    const std::string folder = languages.dataFolder.string();
    if (engine->api.Init(folder.c_str(), languages.languages.c_str(), tesseract::OEM_DEFAULT) !=
        0) {
        return fail(std::string(kRecognitionFailedPrefix) + "cannot load the language data (" +
                    languages.languages + ")");
    }
    threadEngine = std::move(engine);
    return &threadEngine->api;
}

// Drops the page and its results whatever happens; the loaded language data stays.
class ClearAfterUse {
  public:
    explicit ClearAfterUse(tesseract::TessBaseAPI& api) : api_(api) {}
    ~ClearAfterUse() { api_.Clear(); }
    ClearAfterUse(const ClearAfterUse&) = delete;
    ClearAfterUse& operator=(const ClearAfterUse&) = delete;

  private:
    tesseract::TessBaseAPI& api_;
};

// RGB with transparency composed over white, the way the picture looks on a page.
Bytes toOpaqueRgb(const Image& image) {
    const std::size_t pixels = std::size_t{image.width} * image.height;
    Bytes rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* px = &image.rgba[i * 4];
        const unsigned alpha = px[3];
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned over = (px[c] * alpha + 255u * (255u - alpha) + 127u) / 255u;
            rgb[i * 3 + c] = static_cast<std::uint8_t>(over);
        }
    }
    return rgb;
}

std::string trimmed(const char* text) {
    if (text == nullptr) {
        return {};
    }
    std::string_view view(text);
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = view.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = view.find_last_not_of(kSpace);
    return std::string(view.substr(first, last - first + 1));
}

std::vector<SourceLine> readLines(tesseract::TessBaseAPI& api) {
    using tesseract::RIL_TEXTLINE;
    using tesseract::RIL_WORD;
    std::vector<SourceLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(RIL_WORD)) {
        return lines;
    }
    do {
        if (it->Empty(RIL_WORD)) {
            continue;
        }
        SourceLine line;
        line.text = trimmed(std::unique_ptr<char[]>(it->GetUTF8Text(RIL_TEXTLINE)).get());
        do {
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (it->BoundingBox(RIL_WORD, &left, &top, &right, &bottom)) {
                line.words.push_back(WordRect{static_cast<float>(left), static_cast<float>(top),
                                              static_cast<float>(right - left),
                                              static_cast<float>(bottom - top)});
            }
        } while (!it->IsAtFinalElement(RIL_TEXTLINE, RIL_WORD) && it->Next(RIL_WORD));
        // Rules and table borders come back as lines without text.
        if (!line.text.empty()) {
            lines.push_back(std::move(line));
        }
    } while (it->Next(RIL_TEXTLINE));
    return lines;
}

}  // namespace

Result<std::vector<SourceLine>> TesseractRecognizer::recognize(const Image& image) {
    const std::string prefix = kRecognitionFailedPrefix;
    if (image.width == 0 || image.height == 0 ||
        image.rgba.size() != image.stride() * image.height) {
        return fail(prefix + "the image is empty or incomplete");
    }
    if (image.width > kMaxSide || image.height > kMaxSide) {
        return fail(prefix + "the image is too large (" + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels)");
    }

    // Tesseract asks for several OpenMP threads in its own code, which overrides
    // omp_set_num_threads; allowing no active parallel level keeps every region on this
    // thread. Both settings belong to this thread only.
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);

    auto languages = resolveOcrLanguages(env_);
    if (!languages) {
        return fail(languages.error());
    }
    auto engine = engineFor(languages.value());
    if (!engine) {
        return fail(engine.error());
    }
    tesseract::TessBaseAPI& api = *engine.value();
    ClearAfterUse clear(api);

    api.ClearAdaptiveClassifier();
    for (const auto& [name, value] : kSettings) {
        if (!api.SetVariable(name, value)) {
            return fail(prefix + "the engine has no setting " + name);
        }
    }
    const Bytes rgb = toOpaqueRgb(image);
    const int width = static_cast<int>(image.width);
    api.SetImage(rgb.data(), width, static_cast<int>(image.height), 3, width * 3);
    if (api.Recognize(nullptr) != 0) {
        return fail(prefix + "the engine could not recognise the image");
    }
    return readLines(api);
}

}  // namespace vk
