#include "lib/application.h"

#include "app/start_requests.h"
#include "app/tray_menu.h"
#include "app/tray_state.h"
#include "app/window_catalogue.h"
#include "base/log.h"
#include "base/resources.h"
#include "capture/capture_state.h"
#include "lib/command_table.h"
#include "lib/migrations.h"
#include "shell/content_policy.h"

namespace vk {

Application::Application(Platform& platform, AppFolders folders)
    : platform_(platform),
      events_(platform, platform.windows()),
      handle_{platform, events_, state_, std::move(folders)},
      commands_(platform),
      sql_(handle_.folders.database(), vellumkiteMigrations(),
           SqlStoreOptions{.vfs = {}, .reclaimWhenIdleFor = std::chrono::minutes(2)}),
      restarts_(platform.windows()) {
    state_.manage(std::make_unique<CaptureState>());
    state_.manage(std::make_unique<TrayState>());
    state_.manage(std::make_unique<ReadJob>());
    registerCommands(commands_, handle_, sql_);
    // A window's database connection goes with the window.
    platform_.windows().onWindowGone([this](const std::string& label) { sql_.closeWindow(label); });
    // A page that ended is loaded again with a connection of its own: what the old page
    // had committed stays, and nothing it left half done holds the database.
    platform_.windows().onPageEnded([this](const std::string& label) {
        sql_.closeWindow(label);
        restarts_.pageEnded(label);
    });
    bridge_ = std::make_unique<Bridge>(commands_, findEmbeddedFile,
                                       contentSecurityPolicy(PolicyOrigins{}));
    platform_.attachBridge(*bridge_);
}

int Application::run() {
    const int exitCode = platform_.run();
    // The windows' connections are not closed at quit, and the last one to close is what
    // would otherwise empty the write-ahead log.
    if (auto done = sql_.checkpointNow(); !done) {
        log::error("the database's log could not be emptied at quit: " + done.error());
    }
    return exitCode;
}

Application::~Application() {
    platform_.windows().clearWindowGoneListeners();
    platform_.windows().onPageEnded(nullptr);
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
    vk::serveStartRequests(handle_, instance, own);
}

Result<void> Application::setupReader(ReadJobRequest request, std::ostream& err) {
    if (!commands_.problems().empty()) {
        return fail(commands_.problems().front());
    }
    platform_.windows().onPageEnded([this, &err](const std::string&) {
        if (!state_.get<ReadJob>().get()) {
            return;  // the reading has finished; its process is on its way out
        }
        err << kReadPageEnded << '\n' << std::flush;
        platform_.quit(1);
    });
    state_.get<ReadJob>().set(std::move(request));
    return platform_.windows().create(readerWindow());
}

}  // namespace vk
