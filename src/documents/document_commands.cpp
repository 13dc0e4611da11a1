/*
 * Registers the document commands by wiring platform services into their handlers. Both
 * recognition commands run in the background on the recognition lane, while dropped files and read
 * jobs bring their own registration functions.
 */
#include "documents/document_commands.h"

#include <iostream>

#include "base/terminal.h"
#include "documents/dropped_file.h"
#include "documents/ocr_image_command.h"
#include "documents/ocr_picture_command.h"
#include "documents/read_job.h"

namespace vk {

void registerDocumentCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add({"ocr_image", {}, Runs::InBackground, ocrImageCommand, {}, Lane::Recognition});
    // The handler below keeps this reference, so the decoder must outlive the registered command.
    const PictureDecoder& pictures = app.platform.pictures();
    registry.add({"ocr_picture",
                  {},
                  Runs::InBackground,
                  [&pictures](const CommandRequest& request) {
                      return ocrPictureCommand(pictures, request);
                  },
                  {},
                  Lane::Recognition});
    registerDroppedFileCommand(registry, app.platform.fileDrops(), app.platform);
    // Whether the streams are terminals is determined once, here at registration.
    registerReadJobCommands(registry, app,
                            ReadJobStreams{std::cout, std::cerr, standardOutputIsTerminal(),
                                           standardErrorIsTerminal()});
}

}  // namespace vk
