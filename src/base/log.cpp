#include "base/log.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace vk::log {
namespace {

std::mutex& streamMutex() {
    static std::mutex m;
    return m;
}

void write(std::string_view level, std::string_view message) {
    std::lock_guard lock(streamMutex());
    std::cerr << "vellumkite " << level << ": " << message << '\n' << std::flush;
}

}  // namespace

bool debugEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("VELLUMKITE_LOG");
        return value != nullptr && std::strcmp(value, "debug") == 0;
    }();
    return enabled;
}

void error(std::string_view message) {
    write("error", message);
}

void debug(std::string_view message) {
    if (debugEnabled()) {
        write("debug", message);
    }
}

}  // namespace vk::log
