#pragma once
// Runs a program to its end under a deadline: standard input connected to nothing, both
// outputs captured, the program in a process group of its own. On the deadline the whole
// group is killed; when the program exits, whatever it left running in its group (a child
// still holding the output pipes, say) is killed too, so nothing outlives the run. Nor does
// anything outlive the host: the group is registered for the host's ending (see
// lib/child_groups.h), and the program is killed by the kernel if the host dies outright.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vk {

struct ProcessResult {
    enum class Kind {
        Exited,       // ran to its end; see exitCode / signal
        TimedOut,     // killed on the deadline
        StartFailed,  // could not be started, or waiting for it failed; see error
    };
    Kind kind = Kind::Exited;
    int exitCode = 0;  // when it exited by itself
    int signal = 0;    // when a signal ended it, else 0
    std::string out;   // standard output, whole
    std::string err;   // the end of standard error (at most kErrTailBytes)
    std::string error;
};

inline constexpr std::size_t kErrTailBytes = 64 * 1024;

// The kernel's kill-on-parent-death follows the thread that started the program, not the
// process; this call keeps its thread until the program is reaped, so it never fires early.
// With a working directory the program runs there; a relative `program` is still found from
// the host's own working directory, but relative paths among `args` are then the caller's care.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::chrono::steady_clock::time_point deadline,
                         const std::filesystem::path& workingDirectory = {});

}  // namespace vk
