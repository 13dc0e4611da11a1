#include "lib/command_table.h"

#include <chrono>

#include "app/floating_windows.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "capture/capture_commands.h"
#include "documents/ocr_image_command.h"
#include "lib/build_info.h"
#include "lib/log.h"
#include "llm/model_commands.h"
#include "ocr/recognize.h"
#include "system/feedback_file.h"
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
}

std::optional<Selection> selectionOf(const Json& value) {
    for (const char* key : {"x", "y"}) {
        if (!value.contains(key) || !numberFits(A::Coordinate, value[key])) {
            return std::nullopt;
        }
    }
    for (const char* key : {"w", "h"}) {
        if (!value.contains(key) || !numberFits(A::Length, value[key])) {
            return std::nullopt;
        }
    }
    return Selection{value["x"].get<double>(), value["y"].get<double>(), value["w"].get<double>(),
                     value["h"].get<double>()};
}

void registerWindowCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add(
        {"open_main", {{"route", A::String}}, Runs::OnMainThread, [&app](const CommandRequest& r) {
             return nothingOr(
                 openMain(app.platform.windows(), app.events, r.args["route"].get<std::string>()));
         }});
    registry.add({"show_panel",
                  {{"captureId", A::Integer}, {"selection", A::Object}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      const auto selection = selectionOf(r.args["selection"]);
                      if (!selection) {
                          return CommandResult(
                              fail("command show_panel: argument \"selection\" needs x and y "
                                   "from -100000 to 100000, and w and h from 0 to 100000"));
                      }
                      return nothingOr(
                          showPanel(app, r.args["captureId"].get<long long>(), *selection));
                  }});
    registry.add({"open_collect", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return nothingOr(openCollect(app));
                  }});
    registry.add({"open_documents", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return nothingOr(openDocuments(app));
                  }});
    registry.add({"close_window",
                  {{"label", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      app.platform.windows().close(r.args["label"].get<std::string>());
                      return CommandResult(CommandOutput::nothing());
                  }});
    // Moving and resizing ignore a missing window and any failure.
    registry.add({"move_window",
                  {{"label", A::String}, {"x", A::Coordinate}, {"y", A::Coordinate}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      (void)app.platform.windows().setPosition(
                          r.args["label"].get<std::string>(),
                          {r.args["x"].get<double>(), r.args["y"].get<double>()});
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"resize_window",
                  {{"label", A::String}, {"width", A::Length}, {"height", A::Length}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      (void)app.platform.windows().setSize(
                          r.args["label"].get<std::string>(),
                          {r.args["width"].get<double>(), r.args["height"].get<double>()});
                      return CommandResult(CommandOutput::nothing());
                  }});
}

void registerCaptureCommands(CommandRegistry& registry, AppHandle& app) {
    // Answers once the new overlay is open, which waits for the old one to leave the screen.
    registry.add({.name = "start_capture",
                  .args = {{"mode", A::String}},
                  .runs = Runs::Deferred,
                  .handler = {},
                  .deferred = [&app](const CommandRequest& r, ReplyFn reply) {
                      startCapture(app, r.args["mode"].get<std::string>(),
                                   [reply = std::move(reply)](const Result<void>& started) {
                                       reply(nothingOr(started));
                                   });
                  }});
    registry.add({"get_screenshot", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      auto png = heldScreenshotPng(app.state.get<CaptureState>());
                      if (!png) {
                          return CommandResult(Error{png.error()});
                      }
                      return CommandResult(CommandOutput::raw(std::move(png).value(), "image/png"));
                  }});
    registry.add(
        {"capture_selection",
         {{"x", A::Number},
          {"y", A::Number},
          {"w", A::Number},
          {"h", A::Number},
          {"viewWidth", A::Number}},
         Runs::InBackground,
         [&app](const CommandRequest& r) {
             const PageRect selection{r.args["x"].get<double>(), r.args["y"].get<double>(),
                                      r.args["w"].get<double>(), r.args["h"].get<double>()};
             auto result = captureSelection(app.state.get<CaptureState>(), selection,
                                            r.args["viewWidth"].get<double>(), recognizeImage);
             if (!result) {
                 return CommandResult(Error{result.error()});
             }
             return CommandResult(CommandOutput::json(toJson(result.value())));
         },
         {},
         Lane::Capture});
    registry.add({"close_overlay", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      closeOverlay(app);
                      return CommandResult(CommandOutput::nothing());
                  }});
    registry.add({"set_shortcuts",
                  {{"capture", A::String}, {"collect", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      Json conflicts = Json::array();
                      for (const auto& conflict :
                           setShortcuts(app, r.args["capture"].get<std::string>(),
                                        r.args["collect"].get<std::string>())) {
                          conflicts.push_back(toJson(conflict));
                      }
                      return CommandResult(CommandOutput::json(std::move(conflicts)));
                  }});
    registry.add({"pause_shortcuts", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      pauseShortcuts(app);
                      return CommandResult(CommandOutput::nothing());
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
    registerWindowCommands(registry, app);
    registerCaptureCommands(registry, app);
    registry.add({"save_feedback",
                  {{"message", A::String}, {"email", A::String, true}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      Feedback feedback{r.args["message"].get<std::string>(), std::nullopt,
                                        build::kVersion, app.platform.osWord()};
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
    registry.add({"ocr_image", {}, Runs::InBackground, ocrImageCommand, {}, Lane::Recognition});
    registerModelCommands(registry, app);
}

}  // namespace vk
