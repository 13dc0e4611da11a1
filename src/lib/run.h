#pragma once
// The program: the command-line tools, or the application on the backend it is given.
#include "shell/platform.h"

namespace vk {

// Starts Vellumkite and returns the process exit code once the event loop ends.
// `vellumkite ocr IMAGE.png` recognises one image instead and needs no display;
// `vellumkite model status|download` reports or downloads the on-device model, likewise.
// `createPlatform` is the desktop backend, chosen by the entry point.
int run(int argc, char** argv, PlatformFactory createPlatform);

class Application;

// Runs the application's event loop, then ends the process with its exit code at once:
// background work still running is not waited for, and the programs the host started
// are killed.
[[noreturn]] void runUntilQuit(Application& app);

}  // namespace vk
