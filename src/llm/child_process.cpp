#include "llm/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "base/child_groups.h"
#include "base/unique_fd.h"

extern char** environ;

namespace vk {
namespace {

using Clock = std::chrono::steady_clock;

std::string systemError(int code) {
    return std::generic_category().message(code);
}

ProcessResult startFailed(std::string error) {
    return {ProcessResult::Kind::StartFailed, 0, 0, {}, {}, std::move(error)};
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends close-on-exec and above the standard descriptors, so that placing the child's
// ends on 1 and 2 can never overwrite one of them.
bool makePipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    for (UniqueFd* end : {&pipe.read, &pipe.write}) {
        if (end->get() <= STDERR_FILENO) {
            UniqueFd moved(::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
            if (!moved.valid()) {
                return false;
            }
            *end = std::move(moved);
        }
    }
    return true;
}

// What the child needs between its start and exec, prepared before it starts.
struct ChildSetup {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory;  // where the program runs; nullptr: the host's own
    pid_t parent;
    int out;      // becomes standard output
    int err;      // becomes standard error
    int failure;  // where a failed start reports its errno
    int highestFd;
};

int highestFd() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur <= 1 << 20) {
        return static_cast<int>(limit.rlim_cur) - 1;
    }
    return (1 << 16) - 1;
}

void closeRange(int first, int last, const ChildSetup& setup) {
    if (first > last) {
        return;
    }
    if (::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) == 0) {
        return;
    }
    for (int fd = first; fd <= std::min(last, setup.highestFd); ++fd) {
        ::close(fd);
    }
}

[[noreturn]] void failInChild(const ChildSetup& setup) {
    const int code = errno;
    while (::write(setup.failure, &code, sizeof code) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Runs in the child until exec. The child shares the host's memory and runs on a stack
// of its own while the starting thread waits; other threads of the host may hold locks,
// so only async-signal-safe calls are made here, and nothing of the host's is written but
// the waiting thread's errno.
[[noreturn]] void startInChild(const ChildSetup& setup) {
    // The program is killed when the host dies, even when the host itself is killed
    // outright and no handler of its own runs. The kernel sends this signal when the
    // *thread* that started the child ends, not the process: runProcess waits for the
    // program on the thread that started it, so that thread always outlives the program.
    // If the host died between the start and this call, the signal will never come: the
    // parent is no longer the one that started the child, and the child gives up.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        failInChild(setup);
    }
    if (::getppid() != setup.parent) {
        ::_exit(127);
    }
    // A group of its own, so the host can kill the program together with anything it starts.
    if (::setpgid(0, 0) != 0) {
        failInChild(setup);
    }
    // The program starts with every signal at its default and none blocked, whatever the
    // host had set.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) {
            ::sigaction(sig, &defaults, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);

    if (::dup2(setup.out, STDOUT_FILENO) < 0 || ::dup2(setup.err, STDERR_FILENO) < 0) {
        failInChild(setup);
    }
    // Standard input is nothing, so the program can never wait for input.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || (nothing != STDIN_FILENO && ::dup2(nothing, STDIN_FILENO) < 0)) {
        failInChild(setup);
    }
    // Descriptors the host opened without close-on-exec stay out of the program; the
    // failure pipe is close-on-exec and stays open until the exec.
    closeRange(STDERR_FILENO + 1, setup.failure - 1, setup);
    closeRange(setup.failure + 1, setup.highestFd, setup);
    if (setup.directory != nullptr && ::chdir(setup.directory) != 0) {
        failInChild(setup);
    }
    ::execve(setup.program, setup.argv, setup.envp);
    failInChild(setup);
}

int childEntry(void* setup) {
    startInChild(*static_cast<const ChildSetup*>(setup));
}

// Enough for startInChild, which calls nothing that needs much.
constexpr std::size_t kChildStackBytes = 64 * 1024;

// The started process: killed (with its group) and reaped when dropped unawaited. Its
// group stays registered until it is reaped, so ending the host kills it too.
class Child {
  public:
    Child(pid_t pid, ChildGroupSlot slot) : pid_(pid), slot_(std::move(slot)) {}
    ~Child() {
        if (!reaped_) {
            killGroup();
            int ignored = 0;
            reap(ignored);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The group's id is the child's pid, held until the child is reaped.
    void killGroup() const { ::kill(-pid_, SIGKILL); }
    bool hasExited() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }
    bool reap(int& status) {
        slot_.release();
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        reaped_ = true;
        return true;
    }

  private:
    pid_t pid_;
    ChildGroupSlot slot_;
    bool reaped_ = false;
};

UniqueFd openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
    (void)pid;
    return UniqueFd();
#endif
}

// Appends what is ready on `fd`; false at end of file.
bool drain(UniqueFd& fd, std::string& into, std::size_t keepAtMost) {
    std::array<char, 65536> chunk;
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    if (got == 0) {
        fd.reset();
        return false;
    }
    into.append(chunk.data(), static_cast<std::size_t>(got));
    if (into.size() > keepAtMost) {
        into.erase(0, into.size() - keepAtMost);
    }
    return true;
}

// The errno a failed start reported, or 0 once the exec has closed the pipe.
int startError(UniqueFd& failure) {
    int code = 0;
    ssize_t got = 0;
    while ((got = ::read(failure.get(), &code, sizeof code)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof code) ? code : 0;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& givenProgram,
                         const std::vector<std::string>& args, Clock::time_point deadline,
                         const std::filesystem::path& workingDirectory) {
    std::filesystem::path program = givenProgram;
    if (!workingDirectory.empty() && program.is_relative()) {
        std::error_code ec;
        program = std::filesystem::absolute(givenProgram, ec);
        if (ec) {
            return startFailed(ec.message());
        }
    }
    ProcessResult result;
    Pipe out;
    Pipe err;
    Pipe failure;
    if (!makePipe(out) || !makePipe(err) || !makePipe(failure)) {
        return startFailed(systemError(errno));
    }
    auto slot = ChildGroupSlot::reserve();
    if (!slot) {
        return startFailed(childGroupsEnding() ? "the application is quitting"
                                               : "too many programs are running at once");
    }

    std::vector<std::string> argStrings;
    argStrings.reserve(args.size() + 1);
    argStrings.push_back(program.string());
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ChildSetup setup{program.c_str(), argv.data(),
                     environ,         workingDirectory.empty() ? nullptr : workingDirectory.c_str(),
                     ::getpid(),      out.write.get(),
                     err.write.get(), failure.write.get(),
                     highestFd()};

    // The child shares the host's memory until exec, like posix_spawn's, so starting it
    // copies no page tables however large the host is; this thread waits meanwhile. No
    // handler of the host may run in the child before it has reset them all, so every
    // signal is blocked across the start.
    std::vector<std::byte> childStack(kChildStackBytes);
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::clone(childEntry, childStack.data() + childStack.size(),
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
    const int startErrno = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        return startFailed(systemError(startErrno));
    }
    // The child makes its group itself; making it here as well means the group exists
    // before it is registered, whichever of the two runs first.
    ::setpgid(pid, pid);
    slot->hold(pid);
    Child child(pid, std::move(*slot));
    out.write.reset();
    err.write.reset();
    failure.write.reset();
    if (const int code = startError(failure.read); code != 0) {
        return startFailed(systemError(code));  // the child is reaped as it is dropped
    }
    const UniqueFd pidFd = openPidFd(pid);

    bool exited = false;
    while (out.read.valid() || err.read.valid() || !exited) {
        const auto now = Clock::now();
        if (now >= deadline) {
            child.killGroup();
            result.kind = ProcessResult::Kind::TimedOut;
            return result;  // the child is reaped as it is dropped
        }
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        std::array<pollfd, 3> fds{{{out.read.get(), POLLIN, 0},
                                   {err.read.get(), POLLIN, 0},
                                   {exited ? -1 : pidFd.get(), POLLIN, 0}}};
        if (!pidFd.valid() && !exited) {
            wait = std::min<decltype(wait)>(wait, 20);  // no pidfd: look for the exit often
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait));
        if (ready < 0 && errno != EINTR) {
            const int code = errno;
            child.killGroup();
            return startFailed(systemError(code));
        }
        if (fds[0].revents != 0) {
            drain(out.read, result.out, std::string::npos);
        }
        if (fds[1].revents != 0) {
            drain(err.read, result.err, kErrTailBytes);
        }
        if (!exited && (fds[2].revents != 0 || (!pidFd.valid() && child.hasExited()))) {
            exited = true;
            // The exited program still holds its group's id as long as it is not reaped,
            // so this reaches only what it left behind.
            child.killGroup();
        }
    }

    int status = 0;
    if (!child.reap(status)) {
        return startFailed(systemError(errno));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.exitCode = 128 + result.signal;
    }
    return result;
}

}  // namespace vk
