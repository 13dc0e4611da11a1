#pragma once
// The model manifest: which model file the host downloads, from where, and the digest that
// proves a download complete.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vk {

struct Manifest {
    std::string id;       // reported by model_status and stored with structured text
    std::string version;  // likewise
    std::string file;     // file name inside the models folder
    std::string url;      // default download source
    std::uint64_t size = 0;
    std::string sha256;  // 64 lowercase hex digits
};

// Reads the keys the host uses; the others are ignored.
Result<Manifest> parseManifest(std::string_view json);

}  // namespace vk
