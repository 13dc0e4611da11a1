/*
 * Parses the compiled-in model.json on the first call and gives later callers the same object; a
 * missing or unparsable resource throws std::logic_error, and the next call tries again.
 */
#include "llm/bundled_manifest.h"

#include <stdexcept>

#include "base/resources.h"

namespace vk {

const Manifest& bundledManifest() {
    static const Manifest manifest = [] {
        const auto text = findResource("src/llm/model.json");
        if (!text) {
            throw std::logic_error("model.json is missing from this build");
        }
        auto parsed = parseManifest(*text);
        if (!parsed) {
            throw std::logic_error(parsed.error());
        }
        return std::move(parsed).value();
    }();
    return manifest;
}

}  // namespace vk
