// What the settings page needs from outside itself: the host's commands, the window's
// database, the change events, the model's progress, toasts, the clock, the clipboard and
// the product's web address. The page uses the real ones; tests pass their own.
import { emitChange, type ChangeEvent } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host, onModelProgress } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { openDatabase } from "../../bridge/hostDatabase";
import { showToast, type ToastOptions } from "../../components/toasts";
import type { ModelProgress } from "../../shared/hostTypes";
import type { Database } from "../../store/database";

export type SettingsHost = Pick<
  typeof host,
  | "appInfo"
  | "setShortcuts"
  | "pauseShortcuts"
  | "modelStatus"
  | "downloadModel"
  | "openDocuments"
  | "autostartEnable"
  | "autostartDisable"
  | "autostartIsEnabled"
  | "openUrl"
>;

export interface SettingsDeps {
  host: SettingsHost;
  openDatabase: () => Promise<Database>;
  /** Tells every window that the settings or the timeline changed. */
  emit: (name: ChangeEvent) => void;
  /** Listens to the model download's progress; returns the function that stops listening. */
  onModelProgress: (listener: (progress: ModelProgress) => void) => () => void;
  toast: (text: string, options?: ToastOptions) => void;
  /** The current time, for the retention cutoff. */
  now: () => number;
  /** The product's web address without a trailing slash; "" when this build has none. */
  webAddress: string;
  /** Passes a failure nobody expected on to error reporting. */
  report: (reason: unknown) => void;
  /** Puts plain text on the system clipboard (the capture commands). */
  copyText: (text: string) => Promise<unknown>;
}

export const hostSettingsDeps: SettingsDeps = {
  host,
  openDatabase,
  emit: emitChange,
  onModelProgress,
  toast: (text, options) => void showToast(text, options),
  now: () => Date.now(),
  webAddress: typeof __VELLUMKITE_WEB_ADDRESS__ === "string" ? __VELLUMKITE_WEB_ADDRESS__ : "",
  report: reportError,
  copyText: (text) => hostClipboard.writeText(text),
};
