// Programs the host starts end with the host: Quit, the termination signals and a host
// killed outright each take a running program (and what it started) with them. Each case
// plays the host in a child process of the test, which starts a shell script through
// runProcess and then ends; the test then looks for the script's processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/child_groups.h"
#include "llm/child_process.h"
#include "ocr_test_support.h"
#include "process_test_support.h"
#include "test_names.h"

namespace vk {
namespace {

using namespace std::chrono_literals;

using testing::processGone;
using testing::readPids;

// Waits until the script has written its pids, so the run is under way.
bool waitForPids(const std::filesystem::path& path, std::size_t count) {
    for (int i = 0; i < 400; ++i) {
        if (readPids(path).size() == count) {
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

struct ShutdownCase {
    const char* name;
    // The script: a shell that starts a sleeping child of its own, or a shell that becomes
    // the sleeper itself.
    bool withChild;
    // How the host ends: a signal raised at it, or 0 for Quit.
    int signal;
};

void PrintTo(const ShutdownCase& c, std::ostream* os) {
    *os << c.name;
}

class ChildShutdownTable : public ::testing::TestWithParam<ShutdownCase> {
  protected:
    testing::TempFolder folder_;
};

// Plays the host: starts the script on a thread of its own, as a model run does, waits
// until it runs, then ends the way the case says. Quit returns to this code, which checks
// that the run ended and no new program starts, and exits with 0 when both hold.
[[noreturn]] void hostThatEnds(const ShutdownCase& c, const std::filesystem::path& pidfile) {
    endOnTerminationSignals();
    const std::string script = c.withChild
                                   ? "sleep 600 & echo $$ $! > '" + pidfile.string() + "'; wait"
                                   : "echo $$ > '" + pidfile.string() + "'; exec sleep 600";
    auto run = std::async(std::launch::async, [script] {
        return runProcess("/bin/sh", {"-c", script}, std::chrono::steady_clock::now() + 120s);
    });
    if (!waitForPids(pidfile, c.withChild ? 2 : 1)) {
        ::_exit(3);
    }
    if (c.signal != 0) {
        ::raise(c.signal);
        ::_exit(4);  // not reached when the signal ends the host
    }
    endChildGroups();
    if (run.wait_for(20s) != std::future_status::ready) {
        ::_exit(5);
    }
    const ProcessResult ended = run.get();
    const ProcessResult later = runProcess("/bin/true", {}, std::chrono::steady_clock::now() + 10s);
    const bool killed = ended.kind == ProcessResult::Kind::Exited && ended.signal == SIGKILL;
    const bool refused = later.kind == ProcessResult::Kind::StartFailed;
    ::_exit(killed && refused ? 0 : 6);
}

TEST_P(ChildShutdownTable, EndingTheHostEndsTheProgramsItStarted) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const ShutdownCase& c = GetParam();
    const auto pidfile = folder_.path() / "pids";

    if (c.signal == SIGKILL) {
        EXPECT_EXIT(hostThatEnds(c, pidfile), ::testing::KilledBySignal(SIGKILL), "");
    } else {
        EXPECT_EXIT(hostThatEnds(c, pidfile), ::testing::ExitedWithCode(0), "");
    }

    const auto pids = readPids(pidfile);
    ASSERT_EQ(pids.size(), c.withChild ? 2u : 1u);
    for (pid_t pid : pids) {
        EXPECT_TRUE(processGone(pid)) << pid << " outlived the host";
        ::kill(pid, SIGKILL);  // never leave a sleeper behind when the check fails
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChildShutdown, ChildShutdownTable,
    ::testing::Values(ShutdownCase{"Quit", true, 0}, ShutdownCase{"Terminate", true, SIGTERM},
                      ShutdownCase{"Interrupt", true, SIGINT}, ShutdownCase{"HangUp", true, SIGHUP},
                      // Killed outright, the host runs no code: the kernel ends the program
                      // it started, but only that program, not what the program started.
                      ShutdownCase{"Killed", false, SIGKILL}),
    testing::ByCaseName());

}  // namespace
}  // namespace vk
