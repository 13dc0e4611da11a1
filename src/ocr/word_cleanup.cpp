/*
 * Cleans up the words an engine read from one line, using fixed tables of symbols, confidence
 * thresholds and the geometry of rectangles. The functions keep no state; those that change a line
 * take its words by value and hand the list back. Strings are handled as UTF-8 bytes, so a symbol
 * outside ASCII is compared as a byte sequence, not as one character.
 */
#include "ocr/word_cleanup.h"

#include <algorithm>
#include <array>

namespace vk {
namespace {

// Below this the engine's reading of a word without letters or digits is mostly noise;
// real lone symbols (a dash, a brace, a hash) score above 79 on screen text.
constexpr float kLeastSureSymbol = 75;

// A line the picture's edge cuts through is kept only when the engine is at least this
// sure of every word on it.
constexpr float kLeastSureCutWord = 85;

constexpr std::array<std::string_view, 6> kDrawingSymbols = {"©", "®", "°", "¢", "»", "«"};
// Non-ASCII, but not letters.
constexpr std::array<std::string_view, 8> kPunctuation = {"‘", "’", "“", "”", "—", "–", "…", "•"};

bool hasLetterOrDigit(std::string_view text) {
    // Any non-ASCII character counts: letters of other scripts must never be dropped.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= 'a' && byte <= 'z') || byte >= 0x80;
    });
}

bool hasDrawingSymbol(std::string_view text) {
    return std::any_of(kDrawingSymbols.begin(), kDrawingSymbols.end(), [text](std::string_view s) {
        return text.find(s) != std::string_view::npos;
    });
}

// Both tables lie outside ASCII, where hasLetterOrDigit takes any byte for a letter, so their
// marks must go first: "—5" becomes "5", and "—»" becomes empty.
std::string withoutPunctuation(std::string_view text) {
    std::string out(text);
    const auto erase = [&out](std::string_view mark) {
        // The search resumes where the mark was erased, because the text behind it has moved
        // there; two marks in a row are both found.
        for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
            out.erase(at, mark.size());
        }
    };
    std::for_each(kPunctuation.begin(), kPunctuation.end(), erase);
    std::for_each(kDrawingSymbols.begin(), kDrawingSymbols.end(), erase);
    return out;
}

}  // namespace

bool keepWord(std::string_view text, float confidence) {
    // A letter or digit keeps the word at any confidence, so "©2024" stays even at 10. Without
    // one, "#" stays at 75 and goes at 74, while "»" goes even at 100.
    if (hasLetterOrDigit(withoutPunctuation(text))) {
        return true;
    }
    return confidence >= kLeastSureSymbol && !hasDrawingSymbol(text);
}

bool cutByEdge(const PixelRect& line, int height) {
    return line.top <= 0 || line.bottom >= height;
}

std::vector<PlacedWord> wordsOfACutLine(std::vector<PlacedWord> words) {
    // One doubtful word drops the whole line: confidences of 96, 91 and 84 leave nothing.
    const bool sure = std::all_of(words.begin(), words.end(), [](const PlacedWord& w) {
        return w.confidence >= kLeastSureCutWord && hasLetterOrDigit(w.text);
    });
    if (!sure) {
        words.clear();
    }
    return words;
}

bool isRoundDrawing(std::string_view text, const WordRect& rect) {
    constexpr std::string_view kRound = "()[]{}<>0oOcCD";
    // The size is in bytes, so only a single ASCII character can match. An "o" 18 wide and 12 high
    // is a drawing; at 12 by 12 it is not.
    return text.size() == 1 && kRound.find(text.front()) != std::string_view::npos &&
           rect.width > rect.height;
}

bool isLoneBracket(const std::vector<PlacedWord>& stretch) {
    constexpr std::string_view kBrackets = "()[]{}<>|";
    return stretch.size() == 1 && stretch.front().text.size() == 1 &&
           kBrackets.find(stretch.front().text.front()) != std::string_view::npos;
}

std::vector<PlacedWord> withBullet(std::vector<PlacedWord> words, const PixelRect& bullet) {
    constexpr std::array<std::string_view, 10> kMisread = {"*", "+", "e", "o", "°",
                                                           "«", "»", "-", ".", "©"};
    const WordRect dot{static_cast<float>(bullet.left), static_cast<float>(bullet.top),
                       static_cast<float>(bullet.width()), static_cast<float>(bullet.height())};
    // A first word that begins no further right than the dot's right edge is taken to cover the
    // dot. With a dot from 10 to 16, a word at 12 covers it and a word at 24 does not, so a bullet
    // is inserted before it. A covering word outside the table is left as it is, with no bullet
    // added.
    if (!words.empty() && words.front().rect.x <= dot.x + dot.width) {
        PlacedWord& first = words.front();
        if (std::find(kMisread.begin(), kMisread.end(), first.text) != kMisread.end() ||
            first.text == "•") {
            first.text = "•";
            return words;
        }
        return words;
    }
    words.insert(words.begin(), PlacedWord{"•", dot, words.empty() ? 0 : words.front().panel, 100});
    return words;
}

std::string straightQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        // Each of these quotes takes three bytes in UTF-8, hence the steps of 3. Other characters
        // are copied byte by byte and come out unchanged.
        if (rest.starts_with("“") || rest.starts_with("”")) {
            out += '"';
            i += 3;
        } else if (rest.starts_with("‘") || rest.starts_with("’")) {
            out += '\'';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<PlacedWord> joinAcrossUnderscores(std::vector<PlacedWord> words,
                                              const std::vector<PixelRect>& underscores,
                                              int textHeight) {
    // At a text height of 20 the slack is 6: in a gap from 100 to 112, an underscore from 104 to
    // 108 still bridges, as 104 <= 106 and 108 >= 106.
    const float slack = std::max(2.0f, 0.3f * static_cast<float>(textHeight));
    std::vector<PlacedWord> out;
    for (auto& word : words) {
        if (!out.empty()) {
            // A joined word stays last in the output, so the next word is measured against its new
            // right edge and three parts can chain into A_B_C.
            PlacedWord& previous = out.back();
            const float gapLeft = previous.rect.x + previous.rect.width;
            const float gapRight = word.rect.x;
            // The underscore reaches across the gap, but for the letters' side bearings
            // and a pixel or two of the engine's word boxes at each end.
            const bool bridged =
                std::any_of(underscores.begin(), underscores.end(), [&](const PixelRect& u) {
                    return static_cast<float>(u.left) <= gapLeft + slack &&
                           static_cast<float>(u.right) >= gapRight - slack && u.right > u.left;
                });
            if (bridged) {
                const float right = word.rect.x + word.rect.width;
                // The engine may have read the underscore and still broken the word there.
                const bool read = previous.text.ends_with('_') || word.text.starts_with('_');
                previous.text += (read ? "" : "_") + word.text;
                previous.rect.y = std::min(previous.rect.y, word.rect.y);
                previous.rect.height = std::max(previous.rect.y + previous.rect.height,
                                                word.rect.y + word.rect.height) -
                                       previous.rect.y;
                previous.rect.width = right - previous.rect.x;
                continue;
            }
        }
        out.push_back(std::move(word));
    }
    return out;
}

}  // namespace vk
