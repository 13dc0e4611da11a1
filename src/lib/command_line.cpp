/*
 * Builds the texts for the help and version options from the build's constants and fixed wording.
 * The caller prints them as they are, so each text carries its own final newline. Nothing here is
 * derived from the argument parsers, so a changed command or option has to be changed in the text
 * by hand.
 */
#include "lib/command_line.h"

#include "base/build_info.h"

namespace vk {

std::string helpText() {
    // The first operand is made a std::string so that `+` joins text; two plain character pointers
    // can't be added. The adjacent literals after the description are joined by the compiler into
    // one, so a line ends only where `\n` stands, not where the source line ends. Descriptions
    // start after 33 characters, and an entry too long for that, such as `read`, has its
    // description on the next line.
    return std::string(build::kProductName) + " " + build::kVersion + ": " + build::kDescription +
           ".\n"
           "\n"
           "Usage:\n"
           "  vellumkite                     start in the notification area, or bring the\n"
           "                                 running Vellumkite's main window to the front\n"
           "  vellumkite capture [--collect | --repeat]\n"
           "                                 start a capture (a collect session, or the last\n"
           "                                 area again) in the running Vellumkite, which is\n"
           "                                 started first when none runs; for a desktop's\n"
           "                                 own keyboard shortcuts\n"
           "  vellumkite ocr IMAGE.png       print the text recognised in a picture\n"
           "  vellumkite read FILE [--format plain|markdown|rich|visual]\n"
           "                                 print a document's text, laid out by the model\n"
           "  vellumkite model status        say whether the on-device model is installed\n"
           "  vellumkite model download      download and check the on-device model\n"
           "\n"
           "Options:\n"
           "  --help                         print this help and exit\n"
           "  --version                      print the version and exit\n"
           "\n"
           "Environment:\n"
           "  VELLUMKITE_LOG=debug           also write debug lines to the log\n"
           "  VELLUMKITE_LLAMA_BIN           the inference program to run instead of the "
           "installed one\n"
           "  VELLUMKITE_MODEL_URL           where to download the model from instead of its "
           "usual source\n"
           "  TESSDATA_PREFIX                the folder of the text-recognition language data\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME\n"
           "                                 the user's folders (settings and timeline, model,\n"
           "                                 short-lived files, log)\n"
           "\n"
           "Log: $XDG_STATE_HOME/com.vellumkite.app/vellumkite.log (~/.local/state/... by "
           "default).\n";
}

std::string versionText() {
    return std::string(build::kProductName) + " " + build::kVersion + "\n";
}

}  // namespace vk
