#include "base/child_groups.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <utility>

namespace vk {
namespace {

// A place holds 0 when free, kReserved while its program is being started, and the
// program's group id while it runs.
constexpr pid_t kReserved = -1;
constexpr std::size_t kPlaces = 64;

static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Zero-initialised before any code runs, so a signal at any moment finds a valid table.
std::array<std::atomic<pid_t>, kPlaces> places{};
std::atomic<bool> ending{false};
std::atomic<int> quitDescriptor{-1};
std::atomic<bool> quitAsked{false};

void killGroup(pid_t group) {
    if (group > 0) {
        ::kill(-group, SIGKILL);
    }
}

void onTerminationSignal(int) {
    endChildGroups();
    // The first signal asks the event loop to end as Quit does, so the host's own clean-up
    // still runs; without an event loop to ask, or on a second signal, the host ends here.
    const int fd = quitDescriptor.load();
    if (fd >= 0 && !quitAsked.exchange(true)) {
        const char byte = 'q';
        if (::write(fd, &byte, 1) == 1) {
            return;
        }
    }
    ::_exit(0);
}

}  // namespace

std::optional<ChildGroupSlot> ChildGroupSlot::reserve() {
    if (ending.load()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        pid_t expected = 0;
        if (places[i].compare_exchange_strong(expected, kReserved)) {
            return ChildGroupSlot(static_cast<int>(i));
        }
    }
    return std::nullopt;
}

ChildGroupSlot::ChildGroupSlot(ChildGroupSlot&& other) noexcept
    : index_(std::exchange(other.index_, -1)) {}

void ChildGroupSlot::hold(pid_t group) {
    if (index_ < 0) {
        return;
    }
    places[static_cast<std::size_t>(index_)].store(group);
    // Both this store and the flag are sequentially consistent: either the ending sees the
    // group in the table, or this sees the flag.
    if (ending.load()) {
        killGroup(group);
    }
}

void ChildGroupSlot::release() {
    if (index_ >= 0) {
        places[static_cast<std::size_t>(std::exchange(index_, -1))].store(0);
    }
}

void endChildGroups() noexcept {
    ending.store(true);
    for (auto& place : places) {
        killGroup(place.load());
    }
}

bool childGroupsEnding() noexcept {
    return ending.load();
}

void endOnTerminationSignals(int quitFd) {
    quitDescriptor.store(quitFd);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&action.sa_mask, sig);
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace vk
