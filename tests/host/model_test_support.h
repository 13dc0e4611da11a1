#pragma once
// Helpers for the model tests: a test manifest for any body, files in a models folder.
#include <openssl/sha.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "llm/manifest.h"

namespace vk::testing {

inline std::string sha256Hex(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
    }
    return hex;
}

// Bytes that differ from position to position, so a misplaced range shows in the digest.
inline std::string patternedBytes(std::size_t size) {
    std::string data(size, '\0');
    std::uint32_t state = 12345;
    for (auto& c : data) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

inline Manifest testManifest(const std::string& body, const std::string& url = {}) {
    return Manifest{"test-model", "t-1", "test-model.gguf", url, body.size(), sha256Hex(body)};
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An inference program's answer alone: without the end-of-generation marker and the blank
// lines after it.
inline std::string answerOf(std::string output) {
    if (const auto end = output.rfind("[end of text]"); end != std::string::npos) {
        output.erase(end);
    }
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back()))) {
        output.pop_back();
    }
    return output;
}

}  // namespace vk::testing
