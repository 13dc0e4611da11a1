/*
 * Walks the PATH folders in order and answers with the bare name only when the first entry of that
 * name is this program's own file. Otherwise, or with no PATH at all, it answers with the full
 * path, quoted where a shell needs it.
 */
#include "base/invocation.h"

#include <sstream>

namespace vk {
namespace {

// Follows symlinks, so a link in a PATH folder counts as the program it points to; an error counts
// as a different file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

std::string shellQuoted(const std::string& text) {
    const bool plain = text.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
                       std::string::npos;
    if (plain && !text.empty()) {
        return text;
    }
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds \' and
    // reopens it: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string invocationOf(const std::filesystem::path& program, const std::string& name,
                         const EnvLookup& env) {
    if (const auto path = env("PATH")) {
        std::stringstream folders(*path);
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            if (folder.empty()) {
                continue;
            }
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code error;
            if (std::filesystem::exists(candidate, error)) {
                // The first one found is the one a shell runs.
                return sameFile(candidate, program) ? name : shellQuoted(program.string());
            }
        }
    }
    return shellQuoted(program.string());
}

std::string invocationOfThisProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "vellumkite";
    }
    return invocationOf(self, "vellumkite");
}

}  // namespace vk
