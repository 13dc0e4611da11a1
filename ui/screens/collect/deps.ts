// What the collect window needs from outside itself: the host's commands, the window's
// database, the model (for the cleaners), the clipboard, the events between windows, error
// reporting and the clock. The window uses the real ones; tests pass their own.
import { emitChange, type ChangeEvent } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { listen } from "../../bridge/events";
import { openDatabase } from "../../bridge/hostDatabase";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Database } from "../../store/database";
import type { ModelRunner } from "../../structuring/modelRequest";

export type CollectHost = Pick<typeof host, "appInfo" | "startCapture" | "closeWindow">;

export interface CollectDeps {
  host: CollectHost;
  openDatabase: () => Promise<Database>;
  /** Runs the cleaners' model requests: the host's model program in the product. */
  runModel: ModelRunner;
  clipboard: ClipboardWriter;
  /** Tells every window that the timeline or the settings changed. */
  emit: (name: ChangeEvent) => void;
  /** Calls the handler with each area the overlay hands over; returns the unsubscribe function. */
  onCollectRegion: (handler: (payload: unknown) => void) => () => void;
  /** Calls the handler whenever the collect shortcut is pressed again; returns the unsubscribe function. */
  onCollectShortcut: (handler: () => void) => () => void;
  /** Passes a failure nobody expected on to error reporting. */
  report: (reason: unknown) => void;
  now: () => Date;
}

export const hostCollectDeps: CollectDeps = {
  host,
  openDatabase,
  runModel: host.runLlama,
  clipboard: hostClipboard,
  emit: emitChange,
  onCollectRegion: (handler) => listen("collect-region", handler),
  onCollectShortcut: (handler) => listen("collect-shortcut", () => handler()),
  report: reportError,
  now: () => new Date(),
};
