#pragma once
// The program: the command-line tools, or the application on the backend it is given.
#include "shell/platform.h"
#include "shell/single_instance.h"

namespace vk {

// Starts Vellumkite and returns the process exit code once the event loop ends.
// `vellumkite ocr IMAGE.png` recognises one image instead and needs no display;
// `vellumkite model status|download` reports or downloads the on-device model, likewise.
// `vellumkite capture [--collect | --repeat]` starts a capture. A start while another runs in
// the same session hands its request to that one and ends. `createPlatform` is the desktop
// backend and `createInstance` the way this system finds a running instance, both chosen by
// the entry point.
int run(int argc, char** argv, PlatformFactory createPlatform,
        SingleInstanceFactory createInstance);

class Application;

// Runs the application's event loop, then ends the process with its exit code at once:
// background work still running is not waited for, and the programs the host started
// are killed.
[[noreturn]] void runUntilQuit(Application& app);

}  // namespace vk
