/*
 * Computes SHA-256 digests as hex text for files and for strings in memory. The path overload
 * opens the file and passes the descriptor to the other overload, which feeds OpenSSL one block at
 * a time, so memory use does not grow with the file. File and text digests both end in hexDigits,
 * so equal bytes give equal text by either route.
 */
#include "llm/file_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "base/unique_fd.h"

namespace vk {
namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string systemError(int code) {
    return std::generic_category().message(code);
}

std::string hexDigits(const unsigned char* digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x3f gives index 3, then 15, so "3f".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace

Result<std::string> sha256OfFile(int fd) {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return fail("cannot start a SHA-256 digest");
    }
    std::vector<unsigned char> block(kDigestBlockSize);
    off_t offset = 0;
    while (true) {
        // pread works from its own offset and leaves the descriptor's position alone, so bytes the
        // caller has already read still count. It needs a seekable descriptor; a pipe fails here.
        const ssize_t got = ::pread(fd, block.data(), block.size(), offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(systemError(errno));
        }
        if (got == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got));
        // A read may return less than a block, so the offset moves by what arrived.
        offset += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return fail("cannot finish a SHA-256 digest");
    }
    return hexDigits(digest, length);
}

Result<std::string> sha256OfFile(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return fail(systemError(errno));
    }
    return sha256OfFile(fd.get());
}

std::string sha256OfText(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // One-shot digests of memory cannot fail short of the library being unusable.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return hexDigits(digest, length);
}

}  // namespace vk
