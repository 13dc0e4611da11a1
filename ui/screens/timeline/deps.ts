// What the Captures page needs from outside itself: the window's database, the host's
// commands, the clipboard, the change events, error reporting and the search's wait. The
// page uses the real ones; tests pass their own.
import { emitChange, onChange } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { openDatabase } from "../../bridge/hostDatabase";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Database } from "../../store/database";

export type TimelineHost = Pick<typeof host, "appInfo" | "startCapture">;

export interface TimelineDeps {
  host: TimelineHost;
  openDatabase: () => Promise<Database>;
  clipboard: ClipboardWriter;
  /** Tells every window that the timeline changed. */
  capturesChanged: () => void;
  /** Calls the handler whenever any window changed the timeline; returns the unsubscribe function. */
  onCapturesChanged: (handler: () => void) => () => void;
  /** Passes a failure nobody expected on to error reporting. */
  report: (reason: unknown) => void;
  /** Runs `task` once after `ms` milliseconds; returns the function that cancels it. */
  wait: (task: () => void, ms: number) => () => void;
}

export const hostTimelineDeps: TimelineDeps = {
  host,
  openDatabase,
  clipboard: hostClipboard,
  capturesChanged: () => emitChange("captures-changed"),
  onCapturesChanged: (handler) => onChange("captures-changed", handler),
  report: reportError,
  wait: (task, ms) => {
    const timer = setTimeout(task, ms);
    return () => clearTimeout(timer);
  },
};
