/*
 * Turns a file dropped on a window into a reply holding its bytes. The drop's URI list is reduced
 * to its first entry, decoded to a local path and checked to be a regular file; only then does a
 * background task read it. Each failure on the way ends the chain with its own reply, so the page
 * gets one answer per request. The content type carries the file's name and size alongside the
 * bytes.
 */
#include "documents/dropped_file.h"

#include <optional>
#include <system_error>

#include "base/text.h"
#include "documents/read_job.h"

namespace vk {
namespace {

// Accepts both letter cases; -1 marks a character that is no hex digit.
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

// Gives nothing for a cut-off or malformed escape instead of passing it through: "a%20b" becomes
// "a b", while "a%2" and "a%zz" are refused.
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
    // An embedded NUL would end the path early in system calls that take C strings, so another
    // file than the one named could be opened.
    if (out.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return out;
}

// Skips blank lines and lines starting with '#', and strips the carriage return of CRLF line ends.
// Further entries are ignored, so dropping several files yields the first. The result is a view
// into the list, or empty when no entry is left.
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

}  // namespace

Result<std::filesystem::path> droppedPath(std::string_view uriList) {
    const std::string_view uri = firstEntry(uriList);
    constexpr std::string_view scheme = "file://";
    if (!startsWithIgnoringCase(uri, scheme)) {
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
    // Decoding comes after the search for '?' and '#', so a file name containing them still works
    // when they arrive escaped, as %3F or %23.
    auto path = percentDecoded(encoded);
    if (!path) {
        return fail(kNotAFileDroppedMessage);
    }
    return std::filesystem::path(*path);
}

Result<std::filesystem::path> takeDroppedFile(FileDrops& drops, const std::string& window,
                                              std::chrono::steady_clock::time_point now) {
    const std::optional<FileDrop> drop = drops.take(window);
    // A drop older than the limit is answered just like no drop at all.
    if (!drop || now - drop->at > kDropKeptFor) {
        return fail(kNothingDroppedMessage);
    }
    auto path = droppedPath(drop->uriList);
    if (!path) {
        return path;
    }
    std::error_code error;
    // The error_code form reports failures without throwing. It follows symbolic links, so a link
    // to a regular file is accepted.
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

std::string droppedFileContentType(const std::string& name, std::uintmax_t size) {
    return "application/octet-stream; name=\"" + percentEncode(name) +
           "\"; size=" + std::to_string(size);
}

// The handler holds both services by reference, so they must outlive the registry's use of this
// command.
void registerDroppedFileCommand(CommandRegistry& registry, FileDrops& drops, Executor& executor) {
    registry.add({.name = "take_dropped_file",
                  .args = {},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&drops, &executor](const CommandRequest& r, ReplyFn reply) {
                      auto path =
                          takeDroppedFile(drops, r.window, std::chrono::steady_clock::now());
                      if (!path) {
                          reply(Error{path.error()});
                          return;
                      }
                      // Documents can be large: read them off the main thread.
                      executor.runInBackground(
                          [file = std::move(path).value(), reply = std::move(reply)] {
                              const std::string name = file.filename().string();
                              std::error_code error;
                              const std::uintmax_t size = std::filesystem::file_size(file, error);
                              // A file over the limit is answered with an empty body but its true
                              // size, without being read. If the size query fails, its value is
                              // meaningless, so the read goes ahead and decides the outcome.
                              if (!error && size > kDocumentSizeLimit) {
                                  reply(CommandOutput::raw({}, droppedFileContentType(name, size)));
                                  return;
                              }
                              auto bytes = readDocumentBytes(file);
                              if (!bytes) {
                                  reply(Error{bytes.error()});
                                  return;
                              }
                              // Taken before the bytes are moved into the reply, since argument
                              // evaluation order is unspecified. It is the count actually read,
                              // which may differ from the earlier query if the file changed in
                              // between.
                              const std::uintmax_t read = bytes.value().size();
                              reply(CommandOutput::raw(std::move(bytes).value(),
                                                       droppedFileContentType(name, read)));
                          },
                          Lane::Shared);
                  }});
}

}  // namespace vk
