#pragma once
// Watching the processes a test started: whether one has ended, and the pids a stand-in
// program wrote down.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vk::testing {

// True once `pid` has ended (a zombie waiting for its parent counts as ended); gives up
// after about five seconds.
inline bool processGone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            return true;
        }
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The pids written to `path`, one after another.
inline std::vector<pid_t> readPids(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) {
        pids.push_back(pid);
    }
    return pids;
}

}  // namespace vk::testing
