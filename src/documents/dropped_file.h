#pragma once
// A file dropped on a window from another program, handed to that window's page: the page
// takes the last drop on its own window, once and shortly after it was let go, and gets the
// file's name and bytes. The page never names a path; only a local regular file is handed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/command_registry.h"
#include "shell/file_drops.h"

namespace vk {

inline constexpr const char* kNothingDroppedMessage = "Nothing was dropped on this window";
inline constexpr const char* kNotAFileDroppedMessage = "Only a file on this computer can be read";
inline constexpr const char* kFolderDroppedMessage = "A folder can't be read. Drop a file instead";
// How long after it was let go a drop may still be taken.
inline constexpr std::chrono::seconds kDropKeptFor{20};

// The local path of the first entry of a text/uri-list; fails for anything but a file://
// address on this computer.
Result<std::filesystem::path> droppedPath(std::string_view uriList);

// The drop `drops` holds for `window`, checked: recent, a local file, a regular file.
Result<std::filesystem::path> takeDroppedFile(FileDrops& drops, const std::string& window,
                                              std::chrono::steady_clock::time_point now);

// The raw answer's content type, carrying the file's name percent-encoded and its size in
// bytes: application/octet-stream; name="..."; size=N
std::string droppedFileContentType(const std::string& name, std::uintmax_t size);

// take_dropped_file: the calling window's last drop, as raw bytes named and sized in the
// content type. A file larger than kDocumentSizeLimit is not read: the answer has its name
// and size and no bytes, and the page refuses it by its size.
void registerDroppedFileCommand(CommandRegistry& registry, FileDrops& drops, Executor& executor);

}  // namespace vk
