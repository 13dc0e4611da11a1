#include "llm/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "llm/unique_fd.h"

extern char** environ;

namespace vk {
namespace {

using Clock = std::chrono::steady_clock;

std::string systemError(int code) {
    return std::generic_category().message(code);
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

bool makePipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return true;
}

// Owns the spawn attributes and file actions for the lifetime of one spawn.
class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawnattr_init(&attr_);
        ::posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t* attr() { return &attr_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }

  private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// The started process: killed (with its group) and reaped when dropped unawaited.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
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

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         Clock::time_point deadline) {
    ProcessResult result;
    Pipe out;
    Pipe err;
    if (!makePipe(out) || !makePipe(err)) {
        return {ProcessResult::Kind::StartFailed, 0, 0, {}, {}, systemError(errno)};
    }

    SpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, sig);
    }
    ::posix_spawnattr_setflags(
        setup.attr(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(setup.attr(), 0);
    ::posix_spawnattr_setsigmask(setup.attr(), &none);
    ::posix_spawnattr_setsigdefault(setup.attr(), &defaults);
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(setup.actions(), out.write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(setup.actions(), err.write.get(), STDERR_FILENO);
    // Descriptors the host opened without close-on-exec stay out of the program.
    ::posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);

    std::vector<std::string> argStrings;
    argStrings.reserve(args.size() + 1);
    argStrings.push_back(program.string());
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    if (spawned != 0) {
        return {ProcessResult::Kind::StartFailed, 0, 0, {}, {}, systemError(spawned)};
    }
    Child child(pid);
    out.write.reset();
    err.write.reset();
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
            return {ProcessResult::Kind::StartFailed, 0, 0, {}, {}, systemError(code)};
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
        return {ProcessResult::Kind::StartFailed, 0, 0, {}, {}, systemError(errno)};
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
