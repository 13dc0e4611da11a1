// Whether the session offers a bus to find the running instance on: only an address or a
// real socket counts, so a start never makes GLib launch a bus of its own.
#include "platform/linux/session_bus_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace vk::gtk {
namespace {

namespace fs = std::filesystem;

TEST(SessionBus, AnAddressOrTheRuntimeFoldersSocketIsABus) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const fs::path folder =
        fs::temp_directory_path() / ("vellumkite-bus-" + std::to_string(::getpid()));
    fs::create_directories(folder / "with-socket");
    fs::create_directories(folder / "with-file");
    std::ofstream(folder / "with-file" / "bus") << "not a socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "with-socket" / "bus").string();
    // Strictly less, because strcpy also writes the terminating null: with the 108 bytes Linux
    // gives sun_path, a path may have at most 107 characters.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket file. Nothing calls listen, so a connection would be
    // refused, and the case expecting true rests on the file being a socket, not on a bus
    // answering.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        bool bus;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"an address", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}, true},
        {"an empty address", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, false},
        {"the runtime folder's socket",
         {{"XDG_RUNTIME_DIR", (folder / "with-socket").string()}},
         true},
        {"a file named bus", {{"XDG_RUNTIME_DIR", (folder / "with-file").string()}}, false},
        {"a runtime folder without one", {{"XDG_RUNTIME_DIR", folder.string()}}, false},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, so the session running the test has no say. A name missing from
        // the map gives nullopt, while the empty address case gives a present but empty string.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            return found == c.env.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(hasSessionBus(lookup), c.bus) << c.what;
    }
    ::close(listener);
    // Closing a bound socket leaves its file behind; it goes here with the folders.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vk::gtk
