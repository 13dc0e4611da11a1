/*
 * Gives a fixed JSON string and an action without effect.
 */
#include "system/screen_permission.h"

namespace vk {

Json screenPermission() {
    return "not_required";
}

void openScreenSettings() {}

}  // namespace vk
