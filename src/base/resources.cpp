/*
 * Finds a compiled-in file by its exact name, scanning the table in order; an unknown name yields
 * nothing.
 */
#include "base/resources.h"

namespace vk {

std::optional<std::string_view> findResource(std::string_view name) {
    for (std::size_t i = 0; i < kResourceFileCount; ++i) {
        if (kResourceFiles[i].name == name) {
            return kResourceFiles[i].bytes;
        }
    }
    return std::nullopt;
}

}  // namespace vk
