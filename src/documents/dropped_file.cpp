#include "documents/dropped_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "documents/read_job.h"

namespace vk {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (out.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view lead) {
    if (text.size() < lead.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lead.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lead[i]) {
            return false;
        }
    }
    return true;
}

std::string_view firstEntry(std::string_view list) {
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.front() != '#') {
            return line;
        }
    }
    return {};
}

Result<Bytes> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(std::string(kReadFailedPrefix) + std::strerror(errno));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail(std::string(kReadFailedPrefix) + "the read was cut short");
    }
    return bytes;
}

}  // namespace

Result<std::filesystem::path> droppedPath(std::string_view uriList) {
    const std::string_view uri = firstEntry(uriList);
    constexpr std::string_view scheme = "file://";
    if (!startsWithNoCase(uri, scheme)) {
        return fail(kNotAFileDroppedMessage);
    }
    const std::string_view rest = uri.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return fail(kNotAFileDroppedMessage);
    }
    const std::string_view host = rest.substr(0, slash);
    const std::string_view encoded = rest.substr(slash);
    // A file on another computer, or an address with a query or fragment, is no local path.
    if ((!host.empty() && host != "localhost") ||
        encoded.find_first_of("?#") != std::string_view::npos) {
        return fail(kNotAFileDroppedMessage);
    }
    auto path = percentDecoded(encoded);
    if (!path) {
        return fail(kNotAFileDroppedMessage);
    }
    return std::filesystem::path(*path);
}

Result<std::filesystem::path> takeDroppedFile(FileDrops& drops, const std::string& window,
                                              std::chrono::steady_clock::time_point now) {
    const std::optional<FileDrop> drop = drops.take(window);
    if (!drop || now - drop->at > kDropKeptFor) {
        return fail(kNothingDroppedMessage);
    }
    auto path = droppedPath(drop->uriList);
    if (!path) {
        return path;
    }
    std::error_code error;
    const auto status = std::filesystem::status(path.value(), error);
    if (std::filesystem::is_directory(status)) {
        return fail(kFolderDroppedMessage);
    }
    if (!std::filesystem::is_regular_file(status)) {
        return fail(std::string(kReadFailedPrefix) +
                    (error ? error.message() : std::string("it is not a regular file")));
    }
    return path;
}

std::string droppedFileContentType(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string type = "application/octet-stream; name=\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            type.push_back(c);
        } else {
            type.push_back('%');
            type.push_back(kHex[byte >> 4]);
            type.push_back(kHex[byte & 15]);
        }
    }
    type.push_back('"');
    return type;
}

void registerDroppedFileCommand(CommandRegistry& registry, FileDrops& drops, Executor& executor) {
    registry.add(
        {.name = "take_dropped_file",
         .args = {},
         .runs = Runs::Deferred,
         .handler = {},
         .deferred = [&drops, &executor](const CommandRequest& r, ReplyFn reply) {
             auto path = takeDroppedFile(drops, r.window, std::chrono::steady_clock::now());
             if (!path) {
                 reply(Error{path.error()});
                 return;
             }
             // Documents can be large: read them off the main thread.
             executor.runInBackground(
                 [file = std::move(path).value(), reply = std::move(reply)] {
                     auto bytes = readWhole(file);
                     if (!bytes) {
                         reply(Error{bytes.error()});
                         return;
                     }
                     reply(CommandOutput::raw(std::move(bytes).value(),
                                              droppedFileContentType(file.filename().string())));
                 },
                 Lane::Shared);
         }});
}

}  // namespace vk
