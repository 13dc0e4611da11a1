#include "documents/document_commands.h"

#include "documents/ocr_image_command.h"

namespace vk {

void registerDocumentCommands(CommandRegistry& registry) {
    registry.add({"ocr_image", {}, Runs::InBackground, ocrImageCommand, {}, Lane::Recognition});
}

}  // namespace vk
