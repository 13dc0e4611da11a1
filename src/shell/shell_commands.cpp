/*
 * Registers the commands that let a page reach the desktop through the host. Each handler runs on
 * the main thread, takes its arguments from the request once the registry has checked their types,
 * and calls the platform, the event hub or the log through the shared application handle. Failures
 * travel back as the command's error, while commands that only act answer with null. Where a
 * command depends on who is calling, it uses the window label in the request, not an argument the
 * page supplies.
 */
#include "shell/shell_commands.h"

#include "base/build_info.h"
#include "base/invocation.h"
#include "base/log.h"
#include "shell/events.h"
#include "shell/url_opener.h"

namespace vk {

using A = ArgType;

namespace {

// The command a user binds in the desktop's keyboard settings to start a capture.
const std::string& captureCommand() {
    // Built on the first call and kept until the process ends, which is what makes returning a
    // reference valid.
    static const std::string command = invocationOfThisProgram() + " capture";
    return command;
}

}  // namespace

// Nearly all the handlers keep a reference to `app`, so it must outlive the registry. Call this
// once per registry: a second call would find the names taken, and each clash is recorded as a
// start-up problem.
void registerShellCommands(CommandRegistry& registry, AppHandle& app) {
    registry.add({"shell:emit",
                  {{"event", A::String}, {"payload", A::Any}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) -> CommandResult {
                      // The argument is declared a String, so the registry has already turned away
                      // a request where it is missing or of another type, and the conversion
                      // cannot fail here.
                      const auto name = r.args["event"].get<std::string>();
                      if (!isValidEventName(name)) {
                          return fail("\"" + name + "\" is not an event name");
                      }
                      // This only queues the event for the main thread, so the page's answer does
                      // not show that a window has received it.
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
                      // The sender learns whether anyone was there to receive it: a page
                      // handing over work must not take a missing window for a delivery.
                      const auto label = r.args["label"].get<std::string>();
                      // The check and the queuing happen in one main-thread step, but delivery
                      // comes later. True therefore means the window existed when asked, not that
                      // its page handled the event. A missing window is an ordinary answer, false,
                      // whereas a malformed event name is an error.
                      if (!app.platform.windows().exists(label)) {
                          return CommandOutput::json(false);
                      }
                      app.events.emitTo(label, name, r.args["payload"]);
                      return CommandOutput::json(true);
                  }});
    // A page may move only its own window, and only while the press that asks is held.
    registry.add({"shell:start_dragging", {}, Runs::OnMainThread, [&app](const CommandRequest& r) {
                      // The label comes from the request, and the command declares no argument
                      // that could name another window.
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
                      // Both forms go in one call, so they count as a single write with a single
                      // number for shell:clipboard_held_write.
                      return nothingOr(app.platform.clipboard().writeHtml(
                          r.args["html"].get<std::string>(), r.args["text"].get<std::string>()));
                  }});
    // The number of this process's write that the clipboard still holds, or null once
    // anything else was copied since (see Clipboard::heldWrite).
    registry.add(
        {"shell:clipboard_held_write", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
             const auto held = app.platform.clipboard().heldWrite();
             // Both branches are made Json so that the conditional has one type; a default Json is
             // null. If this process's third successful write is still held, the page gets 3, and
             // after another program copies something it gets null.
             return CommandResult(CommandOutput::json(held ? Json(*held) : Json()));
         }});
    // Only web addresses reach the browser: a page must not open local files or scripts.
    registry.add({"shell:open_url",
                  {{"url", A::String}},
                  Runs::OnMainThread,
                  [&app](const CommandRequest& r) {
                      const auto url = r.args["url"].get<std::string>();
                      // A refused address returns here with the checker's own reason, before the
                      // opener is called.
                      if (auto checked = checkWebAddress(url); !checked) {
                          return nothingOr(checked);
                      }
                      return nothingOr(app.platform.urlOpener().open(url));
                  }});
    registry.add({"shell:autostart_enable", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return nothingOr(app.platform.launchAtLogin().enable());
                  }});
    registry.add({"shell:autostart_disable", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      return nothingOr(app.platform.launchAtLogin().disable());
                  }});
    registry.add({"shell:autostart_is_enabled",
                  {},
                  Runs::OnMainThread,
                  [&app](const CommandRequest&) -> CommandResult {
                      // There are three outcomes: true, false, or an error saying why it cannot be
                      // told. The error is passed on rather than reported as false, which a page
                      // would take for "off".
                      auto enabled = app.platform.launchAtLogin().isEnabled();
                      if (!enabled) {
                          return Error{enabled.error()};
                      }
                      return CommandOutput::json(enabled.value());
                  }});
    registry.add({"app_info", {}, Runs::OnMainThread, [&app](const CommandRequest&) {
                      // Put together anew on each call, apart from the capture command. When
                      // shortcutsByDesktop is true the desktop chooses the keys, so the
                      // combination a page asked for may not be the one in force.
                      return CommandResult(CommandOutput::json(
                          Json{{"version", build::kVersion},
                               {"os", app.platform.osWord()},
                               {"session", app.platform.sessionWord()},
                               {"captureCommand", captureCommand()},
                               {"shortcutsByDesktop", app.platform.shortcuts().desktopBindsKeys()},
                               {"logFile", app.folders.logFile().string()}}));
                  }});
    registry.add({"report_error",
                  {{"message", A::String}, {"stack", A::Any}},
                  Runs::OnMainThread,
                  [](const CommandRequest& r) {
                      std::string text =
                          "page " + r.window + ": " + r.args["message"].get<std::string>();
                      // The stack may be any JSON value, and one that is not a string is left out.
                      // A message "boom" from the main window with a string stack is logged as
                      // "page main: boom", with the stack starting on the next line.
                      if (r.args["stack"].is_string()) {
                          text += "\n" + r.args["stack"].get<std::string>();
                      }
                      log::error(text);
                      return CommandResult(CommandOutput::nothing());
                  }});
}

}  // namespace vk
