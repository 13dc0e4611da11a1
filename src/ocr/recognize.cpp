#include "ocr/recognize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <system_error>

#include "base/png_codec.h"
#include "ocr/line_boxes.h"
#include "ocr/ocr_languages.h"
#include "ocr/tesseract_recognizer.h"

namespace vk {
namespace {

TextRecognizer& platformRecognizer() {
    static TesseractRecognizer recognizer;
    return recognizer;
}

std::string failed(const std::string& cause) {
    return kRecognitionFailedPrefix + cause;
}

Result<Image> decode(const Bytes& png) {
    auto image = decodePng(png);
    if (!image) {
        return fail(failed(image.error()));
    }
    return std::move(image).value();
}

// Closes a file descriptor on every path out.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Reads up to `bytes.size()` bytes into `bytes`, fewer only at the end of the file; gives
// the count read.
Result<std::size_t> readUpTo(int fd, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail(std::generic_category().message(errno));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The bytes of a PNG file. Only a regular file is read: a folder, a device such as
// /dev/zero or a pipe with no writer would fail, never end or block. The declared size is
// checked from the header before the rest is read, and no more is read than a picture
// within the limit can take, even if the file grows meanwhile.
Result<Bytes> readPngFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    // Opening without blocking: a named pipe would otherwise wait for a writer here.
    const OpenFile file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0) {
        return fail(failed("cannot open " + name + ": " + std::generic_category().message(errno)));
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        return fail(failed("cannot read " + name + ": " + std::generic_category().message(errno)));
    }
    if (S_ISDIR(info.st_mode)) {
        return fail(failed(name + " is a folder, not a picture"));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(failed(name + " is not a regular file"));
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxPngFileBytes) {
        return fail(failed(name + " is too large for a picture (" + std::to_string(info.st_size) +
                           " bytes)"));
    }
    Bytes bytes(kPngHeaderBytes);
    auto got = readUpTo(file.fd(), bytes);
    if (!got) {
        return fail(failed("cannot read " + name + ": " + got.error()));
    }
    bytes.resize(got.value());
    if (auto size = readPngSize(bytes); !size) {
        return fail(failed(size.error()));
    }
    // One byte more than the size measured tells a file that grew since; nothing beyond
    // that byte is read, whatever happens to the file.
    const std::size_t expected = static_cast<std::size_t>(info.st_size);
    bytes.resize(std::max(expected, kPngHeaderBytes) + 1);
    std::span<std::uint8_t> rest = std::span(bytes).subspan(kPngHeaderBytes);
    got = readUpTo(file.fd(), rest);
    if (!got) {
        return fail(failed("cannot read " + name + ": " + got.error()));
    }
    bytes.resize(kPngHeaderBytes + got.value());
    if (bytes.size() > expected) {
        return fail(failed(name + " changed while it was read"));
    }
    return bytes;
}

}  // namespace

Result<std::vector<OcrLine>> recognizeImage(const Image& image) {
    // Whatever the picture came from, the work and memory of recognition grow with its
    // pixels: the same limit as for a decoded file bounds them.
    if (auto fits = checkPictureSize(image.width, image.height); !fits) {
        return fail(failed(fits.error()));
    }
    try {
        auto lines = platformRecognizer().recognize(image);
        if (!lines) {
            return fail(lines.error());
        }
        return buildOcrLines(lines.value(), image.width, image.height);
    } catch (const std::exception& e) {
        return fail(failed(e.what()));
    }
}

Result<std::vector<OcrLine>> recognizePng(const Bytes& png) {
    auto image = decode(png);
    if (!image) {
        return fail(image.error());
    }
    return recognizeImage(image.value());
}

Result<std::vector<OcrLine>> recognizeImageFile(const std::filesystem::path& path) {
    auto result = recognizeImageFileWithSize(path);
    if (!result) {
        return fail(result.error());
    }
    return std::move(result.value().lines);
}

Result<RecognitionResult> recognizeImageFileWithSize(const std::filesystem::path& path) {
    // The file's bytes are let go as soon as they are decoded.
    auto image = [&path]() -> Result<Image> {
        auto png = readPngFile(path);
        if (!png) {
            return fail(png.error());
        }
        return decode(png.value());
    }();
    if (!image) {
        return fail(image.error());
    }
    auto lines = recognizeImage(image.value());
    if (!lines) {
        return fail(lines.error());
    }
    return RecognitionResult{std::move(lines).value(), image.value().width, image.value().height};
}

}  // namespace vk
