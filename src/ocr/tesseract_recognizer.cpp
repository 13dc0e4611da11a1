#include "ocr/tesseract_recognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ocr/background_regions.h"
#include "ocr/ink_image.h"
#include "ocr/ocr_languages.h"
#include "ocr/panels.h"
#include "ocr/reading_order.h"
#include "ocr/text_lines.h"
#include "ocr/word_cleanup.h"
#include "ocr/work_bound.h"

namespace vk {
namespace {

// Tesseract keeps coordinates in 16-bit integers.
constexpr std::uint32_t kMaxSide = 32767;
// Below this many pieces to read, loading a second engine costs more than it saves.
constexpr std::size_t kPiecesForASecondThread = 16;
// How much small screen text is enlarged before reading.
constexpr std::uint32_t kEnlargement = 2;
// Glyphs this tall (in pixels, a typical letter) are large enough as they are: text on a
// high-density display, or a zoomed page.
constexpr int kLargeText = 20;

// The most lines read from one picture: putting lines in reading order compares every
// pair of them, with the lines in between, so its work grows with the cube of their
// number. Seven columns of text the height of an 8K display come to this.
constexpr std::size_t kMostLines = 2000;

// Settings applied before every recognition, so nothing one call changes leaks into the
// next. The engine reads a picture already turned into dark ink on white, so its global
// threshold is the right one and it need not try inverted lines itself.
constexpr std::pair<const char*, const char*> kSettings[] = {
    {"thresholding_method", "0"},
    {"tessedit_do_invert", "0"},
    {"tessedit_pageseg_mode", "7"},  // each rectangle is one line of text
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

// Small screen text is enlarged before reading: the engine was trained on print-sized
// letters and misreads punctuation and thin strokes at a dozen pixels.
int scaleFor(const Image& image, int textHeight) {
    if (textHeight >= kLargeText) {
        return 1;
    }
    const std::uint32_t side = std::max(image.width, image.height);
    return static_cast<int>(std::clamp<std::uint32_t>(kMaxSide / side, 1, kEnlargement));
}

// The words the engine found in the part of the enlarged page at `origin`, in the
// original picture's pixels.
std::vector<PlacedWord> readWords(tesseract::TessBaseAPI& api, int scale, std::int32_t panel,
                                  const PixelRect& origin) {
    std::vector<PlacedWord> words;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) {
        return words;
    }
    const auto s = static_cast<float>(scale);
    do {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (it->Empty(tesseract::RIL_WORD) ||
            !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            continue;
        }
        std::string text =
            trimmed(std::unique_ptr<char[]>(it->GetUTF8Text(tesseract::RIL_WORD)).get());
        const float confidence = it->Confidence(tesseract::RIL_WORD);
        if (text.empty() || !keepWord(text, confidence)) {
            continue;
        }
        const WordRect rect{
            static_cast<float>(origin.left + left) / s, static_cast<float>(origin.top + top) / s,
            static_cast<float>(right - left) / s, static_cast<float>(bottom - top) / s};
        if (isRoundDrawing(text, rect)) {
            continue;
        }
        words.push_back(PlacedWord{straightQuotes(text), rect, panel, confidence});
    } while (it->Next(tesseract::RIL_WORD));
    return words;
}

// A line's rectangle with room around its glyphs, in the enlarged picture's pixels.
PixelRect paddedForReading(const PixelRect& line, int textHeight, int scale, int width,
                           int height) {
    const int across = std::max(2, textHeight / 2);
    const int down = std::max(2, textHeight / 4);
    return PixelRect{std::max(0, line.left - across) * scale, std::max(0, line.top - down) * scale,
                     std::min(width, line.right + across) * scale,
                     std::min(height, line.bottom + down) * scale};
}

// One rectangle to read: a piece of a line, in the enlarged page's pixels.
struct Piece {
    PixelRect area;
    std::int32_t panel = 0;
};

// Reads pieces first, first + step, ... of `ink` enlarged `scale` times with this
// thread's engine, each into its slot of `words`. Each piece is enlarged on its own: the
// engine copies whatever picture it is given, and a whole enlarged page per engine would
// take many times the picture's own memory.
Result<void> readPieces(const OcrLanguages& languages, const GreyImage& ink, int scale,
                        const std::vector<Piece>& pieces, std::size_t first, std::size_t step,
                        std::vector<std::vector<PlacedWord>>& words) {
    const std::string prefix = kRecognitionFailedPrefix;
    // Tesseract asks for several OpenMP threads in its own code, which overrides
    // omp_set_num_threads; allowing no active parallel level keeps every piece on this
    // thread. Both settings belong to this thread only.
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);
    auto engine = engineFor(languages);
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
    for (std::size_t i = first; i < pieces.size(); i += step) {
        const PixelRect& area = pieces[i].area;
        const GreyImage part = enlargedPart(ink, scale, area);
        api.SetImage(part.pixels.data(), part.width, part.height, 1, part.width);
        if (api.Recognize(nullptr) != 0) {
            return fail(prefix + "the engine could not recognise the image");
        }
        words[i] = readWords(api, scale, pieces[i].panel, area);
    }
    return {};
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

    auto languages = resolveOcrLanguages(env_);
    if (!languages) {
        return fail(languages.error());
    }

    BackgroundMap backgrounds = mapBackgrounds(image);
    const GreyImage ink = inkImage(backgrounds);
    // The colours are in the ink now; only the regions are needed further on.
    backgrounds.pixels = {};
    backgrounds.backgroundOf = {};
    const Glyphs glyphs = findGlyphs(ink);
    const PanelMap panels(backgrounds, glyphs.textHeight);
    const std::vector<TextLine> lines =
        findTextLines(glyphs, [&panels](int x, int y) { return panels.panelAt(x, y); });

    const int scale = scaleFor(image, glyphs.textHeight);
    std::vector<Piece> pieces;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (const auto& piece : lines[l].pieces) {
            pieces.push_back(Piece{paddedForReading(piece, glyphs.textHeight, scale,
                                                    backgrounds.width, backgrounds.height),
                                   lines[l].panel});
        }
    }
    const std::string tooMuch = prefix + "there is too much in the picture to read at once (";
    if (lines.size() > kMostLines) {
        return fail(tooMuch + std::to_string(lines.size()) + " lines, at most " +
                    std::to_string(kMostLines) + "); select a smaller part");
    }
    double steps = 0;
    for (const auto& piece : pieces) {
        steps += readingSteps(piece.area);
    }
    const double most =
        mostReadingSteps(backgrounds.width, backgrounds.height, glyphs.textHeight, scale);
    if (steps > most) {
        return fail(tooMuch + std::to_string(std::lround(steps)) + " letters' worth, at most " +
                    std::to_string(std::lround(most)) + "); select a smaller part");
    }
    std::vector<std::vector<PlacedWord>> words(pieces.size());
    const auto read = [&](std::size_t first, std::size_t step) {
        return readPieces(languages.value(), ink, scale, pieces, first, step, words);
    };
    if (pieces.size() < kPiecesForASecondThread) {
        if (auto done = read(0, 1); !done) {
            return fail(done.error());
        }
    } else {
        // The pieces are independent: a second thread with its own engine reads every
        // other one, which pays for loading the engine once there are enough of them.
        auto helper = std::async(std::launch::async, read, 1, 2);
        auto mine = read(0, 2);
        auto theirs = helper.get();
        if (!mine) {
            return fail(mine.error());
        }
        if (!theirs) {
            return fail(theirs.error());
        }
    }

    std::vector<TextRow> rows;
    std::size_t next = 0;
    for (const auto& line : lines) {
        TextRow row;
        for (std::size_t p = 0; p < line.pieces.size(); ++p, ++next) {
            row.words.insert(row.words.end(), std::make_move_iterator(words[next].begin()),
                             std::make_move_iterator(words[next].end()));
        }
        if (row.words.empty()) {
            continue;
        }
        std::stable_sort(
            row.words.begin(), row.words.end(),
            [](const PlacedWord& a, const PlacedWord& b) { return a.rect.x < b.rect.x; });
        row.words = joinAcrossUnderscores(
            std::move(row.words), underscoresOn(ink, line, glyphs.textHeight), glyphs.textHeight);
        if (line.bullet) {
            row.words = withBullet(std::move(row.words), *line.bullet);
        }
        if (cutByEdge(line.bounds, backgrounds.height)) {
            row.words = wordsOfACutLine(std::move(row.words));
            if (row.words.empty()) {
                continue;
            }
        }
        row.panel = line.panel;
        row.bounds = WordRect{
            static_cast<float>(line.bounds.left), static_cast<float>(line.bounds.top),
            static_cast<float>(line.bounds.width()), static_cast<float>(line.bounds.height())};
        // The column is the panel's run through the line's middle; the line's own ends
        // may hold a speck from the panel next door.
        const int middle = (line.bounds.left + line.bounds.right) / 2;
        const auto run = panels.runAround(line.panel, (line.bounds.top + line.bounds.bottom) / 2,
                                          middle, middle + 1);
        row.columnLeft = static_cast<float>(run.left);
        row.columnRight = static_cast<float>(run.right);
        auto stretches = splitIntoStretches(std::move(row), static_cast<float>(glyphs.textHeight));
        for (auto& stretch : stretches) {
            if (stretches.size() > 1 && isLoneBracket(stretch.words)) {
                continue;  // the edge of a switch or a radio button beside a label
            }
            rows.push_back(std::move(stretch));
        }
    }
    return readingOrder(rows);
}

}  // namespace vk
