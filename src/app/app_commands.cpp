/*
 * Registers the windows layer's commands, each with a name, typed arguments, the main thread as
 * the place it runs, and a handler. A handler reads its arguments from the request's JSON, calls
 * the function that does the work and turns the outcome into a CommandResult. The opening commands
 * hand a failure back to the page, while close, move, resize and pause answer with nothing however
 * it went. The handlers hold the application handle by reference, so it must stay alive as long as
 * the registry can call them.
 */
#include "app/app_commands.h"

#include <optional>

#include "app/floating_windows.h"
#include "app/main_window.h"
#include "app/shortcuts.h"
#include "capture/capture_commands.h"

namespace vk {
namespace {

using A = ArgType;

// Gives a selection only when all four numbers are present and in range. Nothing is filled in by
// default: {x: 10, y: 20, w: 300} gives nullopt for want of h. The pairs are checked against
// different argument types because a position may be negative and a size may not.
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
    // These lookups and conversions rely on both loops having passed, so that each key exists and
    // holds a number.
    return Selection{value["x"].get<double>(), value["y"].get<double>(), value["w"].get<double>(),
                     value["h"].get<double>()};
}

}  // namespace

void registerAppCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add(
        {"open_main", {{"route", A::String}}, Runs::OnMainThread, [&app](const CommandRequest& r) {
             // An open main window gets the route as an event and a new one gets it in its page
             // address, so the text must suit both.
             return nothingOr(
                 openMain(app.platform.windows(), app.events, r.args["route"].get<std::string>()));
         }});
    registry.add({"show_panel",
                  {{"captureId", A::Integer}, {"selection", A::Object}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      // The argument list only says that `selection` is an object, so its members
                      // are checked here, before any window is touched.
                      const auto selection = selectionOf(r.args["selection"]);
                      if (!selection) {
                          return CommandResult(
                              fail("command show_panel: argument \"selection\" needs x and y "
                                   "from -100000 to 100000, and w and h from 0 to 100000"));
                      }
                      // The overlay that asks is the one the selection was made on.
                      const std::string overlay =
                          overlayIndex(r.window) ? r.window : std::string("overlay");
                      // When overlayIndex turns the asking window down, the label is plain
                      // "overlay". showPanel accepts a label with no open window and then places
                      // the panel without its geometry.
                      return nothingOr(showPanel(app, r.args["captureId"].get<long long>(),
                                                 *selection, overlay));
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
                      // The reply is the same empty one whatever the label was; the page isn't
                      // told whether a window was open under it.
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
    registry.add({"set_shortcuts",
                  {{"capture", A::String}, {"collect", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      // Conflicts are data in a successful reply, not a failure: an empty array
                      // means that both shortcuts were registered.
                      Json conflicts = Json::array();
                      for (const auto& conflict :
                           setShortcuts(app, r.args["capture"].get<std::string>(),
                                        r.args["collect"].get<std::string>())) {
                          conflicts.push_back(toJson(conflict));
                      }
                      return CommandResult(CommandOutput::json(std::move(conflicts)));
                  }});
    registry.add({"pause_shortcuts", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      // Nothing is remembered here for resuming: the shortcuts come back when
                      // set_shortcuts is sent with both texts again.
                      pauseShortcuts(app);
                      return CommandResult(CommandOutput::nothing());
                  }});
}

}  // namespace vk
