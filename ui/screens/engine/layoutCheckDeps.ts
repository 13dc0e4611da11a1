// The product's outside pieces for layout checks: the host's model program, clipboard and
// events, and the background page's own database connection.
import { emitChange } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { emit, listen } from "../../bridge/events";
import { openDatabase } from "../../bridge/hostDatabase";
import { isLayoutCheckRequest, LAYOUT_CHECK_EVENT, LAYOUT_CHECKED_EVENT, LayoutChecker, type LayoutCheckDeps } from "./layoutCheck";

export const hostLayoutCheckDeps: LayoutCheckDeps = {
  openDatabase,
  runModel: host.runLlama,
  clipboard: hostClipboard,
  heldWrite: () => host.clipboardHeldWrite(),
  capturesChanged: () => emitChange("captures-changed"),
  announce: (check) => void emit(LAYOUT_CHECKED_EVENT, check),
  report: reportError,
};

/** Takes check requests from the overlays for as long as the page lives; returns the stop. */
export function takeLayoutChecks(deps: LayoutCheckDeps = hostLayoutCheckDeps): () => void {
  const checker = new LayoutChecker(deps);
  return listen(LAYOUT_CHECK_EVENT, (payload) => {
    if (isLayoutCheckRequest(payload)) void checker.check(payload);
    else deps.report(new Error("A layout check arrived without its capture"));
  });
}
