/*
 * Asks the C library whether descriptors 1 and 2 are terminals, whatever the platform's spelling.
 */
#include "base/terminal.h"

#ifdef _WIN32
#include <io.h>
#define VK_ISATTY _isatty
#else
#include <unistd.h>
#define VK_ISATTY isatty
#endif

namespace vk {

bool standardOutputIsTerminal() {
    return VK_ISATTY(1) != 0;
}

bool standardErrorIsTerminal() {
    return VK_ISATTY(2) != 0;
}

}  // namespace vk
