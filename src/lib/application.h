#pragma once
// The host process: wires the platform, the command layer and the state objects
// together, then runs the setup step (tray icon, hidden engine window).
#include <memory>

#include "documents/read_job.h"
#include "shell/app_handle.h"
#include "shell/bridge.h"
#include "shell/command_registry.h"
#include "shell/single_instance.h"
#include "shell/sql_store.h"

namespace vk {

class Application {
  public:
    Application(Platform& platform, AppFolders folders);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Builds the tray and the engine window; the first failure is returned.
    Result<void> setup();
    // Instead of setup(): only the hidden reader page, reading one document and then
    // ending the run with its exit code.
    Result<void> setupReader(ReadJobRequest request);
    // After setup(): acts on `own`, the request this process was started with, and on those
    // of later starts that `instance` hands over.
    void serveStartRequests(SingleInstance& instance, StartRequest own);
    int run() { return platform_.run(); }

  private:
    Platform& platform_;
    EventHub events_;
    ManagedState state_;
    AppHandle handle_;
    CommandRegistry commands_;
    // Destroyed before the commands: its workers finish their queued statements first, and
    // their replies still go through the registry.
    SqlStore sql_;
    std::unique_ptr<Bridge> bridge_;
};

}  // namespace vk
