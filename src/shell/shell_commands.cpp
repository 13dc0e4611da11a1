#include "shell/shell_commands.h"

#include "base/build_info.h"
#include "base/log.h"
#include "shell/events.h"

namespace vk {

using A = ArgType;

void registerShellCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add({"shell:emit",
                  {{"event", A::String}, {"payload", A::Any}},
                  Runs::OnMainThread,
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
    // A page may move only its own window, and only while the press that asks is held.
    registry.add({"shell:start_dragging", {}, Runs::OnMainThread, [&app](const CommandRequest& r) {
                      return nothingOr(app.platform.windows().startDragging(r.window));
                  }});
    registry.add({"shell:clipboard_write_text",
                  {{"text", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      return nothingOr(
                          app.platform.clipboard().writeText(r.args["text"].get<std::string>()));
                  }});
    registry.add({"shell:clipboard_write_html",
                  {{"html", A::String}, {"text", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      return nothingOr(app.platform.clipboard().writeHtml(
                          r.args["html"].get<std::string>(), r.args["text"].get<std::string>()));
                  }});
    registry.add({"app_info", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return CommandResult(CommandOutput::json(
                          Json{{"version", build::kVersion}, {"os", app.platform.osWord()}}));
                  }});
    registry.add({"report_error",
                  {{"message", A::String}, {"stack", A::Any}},
                  Runs::OnMainThread,
                  [](const CommandRequest& r) {
                      std::string text =
                          "page " + r.window + ": " + r.args["message"].get<std::string>();
                      if (r.args["stack"].is_string()) {
                          text += "\n" + r.args["stack"].get<std::string>();
                      }
                      log::error(text);
                      return CommandResult(CommandOutput::nothing());
                  }});
}

}  // namespace vk
