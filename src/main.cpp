// The entry point, and the one place that chooses the desktop backend.
#include "lib/run.h"
#include "platform/linux/gtk_platform.h"
#include "platform/linux/session_bus_instance.h"

int main(int argc, char** argv) {
    return vk::run(argc, argv, vk::createGtkPlatform, vk::gtk::createSessionBusInstance);
}
