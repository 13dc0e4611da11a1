#include "lib/command_table.h"

#include "app/main_window.h"
#include "documents/ocr_image_command.h"
#include "lib/build_info.h"
#include "lib/log.h"
#include "system/screen_permission.h"

namespace vk {
namespace {

using A = ArgType;

CommandResult nothingOr(const Result<void>& done) {
    if (!done) {
        return Error{done.error()};
    }
    return CommandOutput::nothing();
}

void registerShellFacilities(CommandRegistry& registry, AppHandle& app) {
    registry.add({"shell:emit", {{"event", A::String}, {"payload", A::Any}}, Runs::OnMainThread,
                  [&app](const CommandRequest& r) -> CommandResult {
                      const auto name = r.args["event"].get<std::string>();
                      if (!isValidEventName(name)) {
                          return fail("\"" + name + "\" is not an event name");
                      }
                      app.events.emitAll(name, r.args["payload"]);
                      return CommandOutput::nothing();
                  }});
    registry.add({"shell:emit_to",
                  {{"label", A::String}, {"event", A::String}, {"payload", A::Any}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) -> CommandResult {
                      const auto name = r.args["event"].get<std::string>();
                      if (!isValidEventName(name)) {
                          return fail("\"" + name + "\" is not an event name");
                      }
                      app.events.emitTo(r.args["label"].get<std::string>(), name,
                                        r.args["payload"]);
                      return CommandOutput::nothing();
                  }});
    registry.add({"shell:clipboard_write_text", {{"text", A::String}}, Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      return nothingOr(
                          app.platform.clipboard().writeText(r.args["text"].get<std::string>()));
                  }});
    registry.add({"shell:clipboard_write_html", {{"html", A::String}, {"text", A::String}},
                  Runs::OnMainThread, [&app](const CommandRequest& r) {
                      return nothingOr(app.platform.clipboard().writeHtml(
                          r.args["html"].get<std::string>(), r.args["text"].get<std::string>()));
                  }});
}

}  // namespace

void registerCommands(CommandRegistry& registry, AppHandle& app) {
    registerShellFacilities(registry, app);

    registry.add({"app_info", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return CommandResult(CommandOutput::json(
                          Json{{"version", build::kVersion}, {"os", app.platform.osWord()}}));
                  }});
    registry.add({"screen_permission", {}, Runs::OnMainThread, [](const CommandRequest&) {
                      return CommandResult(CommandOutput::json(screenPermission()));
                  }});
    registry.add({"open_screen_settings", {}, Runs::OnMainThread, [](const CommandRequest&) {
                      openScreenSettings();
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"report_error", {{"message", A::String}, {"stack", A::Any}}, Runs::OnMainThread,
                  [](const CommandRequest& r) {
                      std::string text = "page " + r.window + ": " +
                                         r.args["message"].get<std::string>();
                      if (r.args["stack"].is_string()) {
                          text += "\n" + r.args["stack"].get<std::string>();
                      }
                      log::error(text);
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"open_main", {{"route", A::String}}, Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      return nothingOr(openMain(app.platform.windows(), app.events,
                                                r.args["route"].get<std::string>()));
                  }});
    registry.add({"close_window", {{"label", A::String}}, Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      app.platform.windows().close(r.args["label"].get<std::string>());
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"ocr_image", {}, Runs::InBackground, ocrImageCommand});
}

}  // namespace vk
