/*
 * Translates the screenshot service's recorded answer into the word a page gets. A null service
 * counts as no permission needed, and Unknown shares the final return.
 */
#include "system/screen_permission.h"

namespace vk {

Json screenPermission(const DesktopScreenshot* service) {
    if (service == nullptr) {
        return "not_required";
    }
    switch (service->access()) {
        case ScreenAccess::Granted:
            return "granted";
        case ScreenAccess::Denied:
            return "denied";
        case ScreenAccess::Unknown:
            break;
    }
    return "unknown";
}

void openScreenSettings() {}

}  // namespace vk
