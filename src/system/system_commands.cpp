/*
 * Binds three commands to small handlers that run on the main thread, call one function each and
 * turn its outcome into JSON, nothing or an error. Two of them hold `app` by reference, so the
 * AppHandle must outlive the registered commands.
 */
#include "system/system_commands.h"

#include <chrono>

#include "base/build_info.h"
#include "system/feedback_file.h"
#include "system/screen_permission.h"

namespace vk {

using A = ArgType;

void registerSystemCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add({"screen_permission", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return CommandResult(
                          CommandOutput::json(screenPermission(app.platform.desktopScreenshot())));
                  }});
    registry.add({"open_screen_settings", {}, Runs::OnMainThread, [](const CommandRequest&) {
                      openScreenSettings();
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"save_feedback",
                  {{"message", A::String}, {"email", A::String, true}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      // `message` is declared as a required string above, so the registry refuses
                      // a call without one before this handler runs and `get` finds the type it
                      // expects.
                      Feedback feedback{r.args["message"].get<std::string>(), std::nullopt,
                                        build::kVersion, app.platform.osWord()};
                      // An email that is absent, or present but null, leaves the field at nullopt.
                      if (r.args.contains("email") && r.args["email"].is_string()) {
                          feedback.email = r.args["email"].get<std::string>();
                      }
                      auto saved = saveFeedback(app.folders.data / "feedback", feedback,
                                                std::chrono::system_clock::now());
                      if (!saved) {
                          return CommandResult(Error{saved.error()});
                      }
                      return CommandResult(CommandOutput::json(saved.value().string()));
                  }});
}

}  // namespace vk
