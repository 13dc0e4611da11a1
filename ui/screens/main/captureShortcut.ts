// Where the sidebar gets the capture shortcut from: the window's settings. The shell takes
// the reader as a parameter so that it can be shown without a database.
import { openDatabase } from "../../bridge/hostDatabase";
import { readSettings } from "../../store/settings";

/** Reads the `captureShortcut` setting for the given system word. */
export type ShortcutReader = (os: string) => Promise<string>;

export const readStoredShortcut: ShortcutReader = async (os) =>
  (await readSettings(await openDatabase(), os)).captureShortcut;
