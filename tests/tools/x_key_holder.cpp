// Test tool: another X client that holds a key combination (Control+Shift+KEY) on the
// root window until it is killed, the way another program's global shortcut would.
// Usage: x_key_holder KEY   (an X key name such as "g")
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x_key_holder KEY\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_key_holder: no display\n");
        return 1;
    }
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    XGrabKey(display, key, ControlMask | ShiftMask, DefaultRootWindow(display), False,
             GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    std::printf("holding\n");
    std::fflush(stdout);
    pause();
    XCloseDisplay(display);
    return 0;
}
