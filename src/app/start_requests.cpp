/*
 * Turns start requests, both this process's own and those of later starts, into the actions that
 * the shortcuts use, or into raising the main window.
 */
#include "app/start_requests.h"

#include "app/main_window.h"
#include "app/shortcuts.h"
#include "base/log.h"

namespace vk {

void onStartRequest(AppHandle& app, StartRequest request) {
    switch (request) {
        case StartRequest::Show:
            // The main window is where other failures are shown, so a failure to raise it can only
            // go to the log.
            if (auto raised = raiseMain(app.platform.windows()); !raised) {
                log::error("cannot show the main window: " + raised.error());
            }
            return;
        case StartRequest::Capture:
            captureFromHost(app, "single");
            return;
        case StartRequest::Collect:
            collectAction(app);
            return;
        case StartRequest::Repeat:
            captureFromHost(app, "repeat");
            return;
    }
}

void serveStartRequests(AppHandle& app, SingleInstance& instance, StartRequest own) {
    instance.onRequest([&app](StartRequest request) {
        log::debug("started again: " + std::string(startRequestName(request)));
        onStartRequest(app, request);
    });
    if (own != StartRequest::Show) {
        // Posted rather than called, so it runs from the event loop; `own` is copied because the
        // parameter is gone by then.
        app.platform.postToMain([&app, own] { onStartRequest(app, own); });
    }
}

}  // namespace vk
