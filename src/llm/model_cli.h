#pragma once
// `vellumkite model status` prints the model's status record as JSON.
// `vellumkite model download` downloads and verifies the model, with its progress on
// standard error, then prints the status record (exit code 0), or prints the failure
// message on standard error (exit code 1). Both run without a display.
namespace vk {

// `argv[0]` is the subcommand ("model").
int runModelCli(int argc, char** argv);

}  // namespace vk
