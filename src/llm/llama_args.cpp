/*
 * Decides whether an argument list may go on the inference program's command line, walking it once
 * from left to right against a fixed table. The table says which flags consume the next entry, and
 * that entry must then match a small number grammar, so free text such as a path cannot pass as a
 * value. Ranges are not checked, and a repeated flag is accepted.
 */
#include "llm/llama_args.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text.h"

namespace vk {
namespace {

struct AllowedFlag {
    std::string_view name;
    bool takesValue;
};

constexpr std::array<AllowedFlag, 8> kAllowedFlags{{
    {"--temp", true},
    {"-s", true},
    {"-n", true},
    {"-c", true},
    {"-no-cnv", false},
    {"--no-display-prompt", false},
    {"--simple-io", false},
    {"--no-warmup", false},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace

bool isNumberText(std::string_view text) {
    // At most one sign is dropped, so "+-1" fails for want of a digit.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity") ||
        equalsIgnoringCase(text, "nan")) {
        return true;
    }
    std::size_t at = skipDigits(text, 0);
    bool digits = at > 0;
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = skipDigits(text, at + 1);
        digits = digits || fraction > at + 1;
        at = fraction;
    }
    if (!digits) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        // "1e5" moves past the 5; "1e" and "1e+" find no digit and fail.
        at = skipDigits(text, exponent);
        if (at == exponent) {
            return false;
        }
    }
    return at == text.size();
}

Result<void> checkLlamaArgs(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto flag = std::find_if(kAllowedFlags.begin(), kAllowedFlags.end(),
                                       [&](const AllowedFlag& f) { return f.name == args[i]; });
        if (flag == kAllowedFlags.end()) {
            return fail("Flag " + args[i] + " is not allowed");
        }
        if (!flag->takesValue) {
            continue;
        }
        if (i + 1 == args.size()) {
            return fail(kFlagMissingValueMessage);
        }
        // Stepping onto the value keeps the loop from testing it as a flag, so {"-n", "-1"}
        // passes.
        ++i;
        if (!isNumberText(args[i])) {
            return fail("Flag value " + args[i] + " is not a number");
        }
    }
    return {};
}

}  // namespace vk
