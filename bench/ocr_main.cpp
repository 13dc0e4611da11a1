// Stand-in for `vellumkite ocr` when the application itself is not built: the same
// command-line entry over the host's core library. bench/*.sh build it on demand.
#include "ocr/ocr_cli.h"

int main(int argc, char** argv) {
    return vk::runOcrCli(argc - 1, argv + 1);
}
