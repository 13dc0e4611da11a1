/*
 * Turns JSON text into a Manifest, or fails at the first field that is absent or of the wrong
 * type, so a returned value has all its fields filled from the text.
 */
#include "llm/manifest.h"

#include "base/json.h"

namespace vk {

Result<Manifest> parseManifest(std::string_view json) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next check.
    const Json doc = Json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        return fail("the model manifest is not a JSON object");
    }
    Manifest manifest;
    for (auto [key, target] :
         {std::pair{"id", &manifest.id}, std::pair{"version", &manifest.version},
          std::pair{"file", &manifest.file}, std::pair{"url", &manifest.url},
          std::pair{"sha256", &manifest.sha256}}) {
        if (!doc.contains(key) || !doc[key].is_string()) {
            return fail(std::string("the model manifest has no text \"") + key + "\"");
        }
        *target = doc[key].get<std::string>();
    }
    // Negative numbers, fractions and quoted numbers are refused, so the conversion below cannot
    // wrap.
    if (!doc.contains("size") || !doc["size"].is_number_unsigned()) {
        return fail("the model manifest has no size");
    }
    manifest.size = doc["size"].get<std::uint64_t>();
    // The file name joins the models folder; it must stay inside it.
    if (manifest.file.empty() || manifest.file.find('/') != std::string::npos ||
        manifest.file == "." || manifest.file == "..") {
        return fail("the model manifest's file name is not a plain name");
    }
    return manifest;
}

}  // namespace vk
