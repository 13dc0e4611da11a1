#pragma once

namespace vk {

// Starts Vellumkite and returns the process exit code once the event loop ends.
// `vellumkite ocr IMAGE.png` recognises one image instead and needs no display;
// `vellumkite model status|download` reports or downloads the on-device model, likewise.
int run(int argc, char** argv);

}  // namespace vk
