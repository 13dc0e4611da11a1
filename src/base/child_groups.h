#pragma once
// The process groups of the programs the host has started and not yet reaped, kept in a
// fixed table of atomic pids so that a signal handler can reach them. Ending the host ends
// them: Quit and the termination signals kill every registered group before the process
// exits, and from then on no new program is started.
#include <sys/types.h>

#include <optional>

namespace vk {

// One place in the table, taken just before a program is started and held until it is
// reaped. Every program the host starts leads a process group of its own whose id is its
// pid; the place records that id while the program runs.
class ChildGroupSlot {
  public:
    // A free place, or none when the table is full or the host is ending.
    static std::optional<ChildGroupSlot> reserve();

    ~ChildGroupSlot() { release(); }
    ChildGroupSlot(ChildGroupSlot&& other) noexcept;
    ChildGroupSlot& operator=(ChildGroupSlot&&) = delete;
    ChildGroupSlot(const ChildGroupSlot&) = delete;
    ChildGroupSlot& operator=(const ChildGroupSlot&) = delete;

    // Records the group of the program just started. When the host began ending after the
    // place was reserved, the ending may not have seen the group, so it is killed here.
    void hold(pid_t group);
    // Forgets the group. Call it before reaping the group's leader: once reaped, its pid
    // may belong to an unrelated process.
    void release();

  private:
    explicit ChildGroupSlot(int index) : index_(index) {}
    int index_ = -1;
};

// Stops new programs from starting and kills every registered group with SIGKILL.
// Async-signal-safe; calling it again is harmless.
void endChildGroups() noexcept;

// True once endChildGroups has run.
bool childGroupsEnding() noexcept;

// Installs handlers for SIGTERM, SIGINT and SIGHUP that end the registered groups at once,
// even while the main loop is busy. Then the first signal writes a byte to `quitFd` (the
// event loop's quit descriptor) so that the host ends as Quit ends it; with no descriptor,
// or on a second signal, the process ends there with exit code 0. Like Quit, they wait for
// nothing else.
void endOnTerminationSignals(int quitFd = -1);

}  // namespace vk
