/*
 * Builds the host's parts in the constructor, then starts it in one of two ways: with tray and
 * engine window, or with only the reader page. Both ways first check that the commands registered
 * without problems. Pages reach the commands through the bridge, and the commands reach shared
 * state through the handle.
 */
#include "lib/application.h"

#include "app/start_requests.h"
#include "app/tray_menu.h"
#include "app/tray_state.h"
#include "app/window_catalogue.h"
#include "base/resources.h"
#include "capture/capture_state.h"
#include "lib/command_table.h"
#include "lib/migrations.h"
#include "shell/content_policy.h"

namespace vk {

// The database path is read from `handle_`, because `folders` has been moved from by then;
// `handle_` must stay declared before `sql_`.
Application::Application(Platform& platform, AppFolders folders)
    : platform_(platform),
      events_(platform, platform.windows()),
      handle_{platform, events_, state_, std::move(folders)},
      commands_(platform),
      sql_(handle_.folders.database(), vellumkiteMigrations()) {
    state_.manage(std::make_unique<CaptureState>());
    state_.manage(std::make_unique<TrayState>());
    state_.manage(std::make_unique<ReadJob>());
    registerCommands(commands_, handle_, sql_);
    // A window's database connection goes with the window.
    platform_.windows().onWindowGone([this](const std::string& label) { sql_.closeWindow(label); });
    bridge_ = std::make_unique<Bridge>(commands_, findEmbeddedFile,
                                       contentSecurityPolicy(PolicyOrigins{}));
    platform_.attachBridge(*bridge_);
}

Application::~Application() {
    // The callback captures this object and uses `sql_`, while the platform lives on, so it is
    // removed before any member is destroyed.
    platform_.windows().onWindowGone(nullptr);
}

Result<void> Application::setup() {
    if (!commands_.problems().empty()) {
        return fail(commands_.problems().front());
    }
    const auto icon = findResource("icons/tray.png");
    if (!icon) {
        return fail("the tray image is missing from this build");
    }
    auto built =
        platform_.tray().create(trayMenu(Bytes(icon->begin(), icon->end())),
                                [this](const std::string& id) { onTrayEntry(handle_, id); });
    if (!built) {
        return built;
    }
    state_.get<TrayState>().set(TrayEntries{"capture", "collect"});
    return platform_.windows().create(engineWindow());
}

void Application::serveStartRequests(SingleInstance& instance, StartRequest own) {
    // The qualifier is needed: the bare name would find this member function, not the free one.
    vk::serveStartRequests(handle_, instance, own);
}

Result<void> Application::setupReader(ReadJobRequest request) {
    if (!commands_.problems().empty()) {
        return fail(commands_.problems().front());
    }
    // Set before the window exists, since its page may ask for the job as soon as it loads.
    state_.get<ReadJob>().set(std::move(request));
    return platform_.windows().create(readerWindow());
}

}  // namespace vk
