// The background page's work: register the stored shortcuts, welcome a new user or
// report shortcuts that another program holds, and keep the timeline within its
// retention period, at start and every six hours. Nothing here is shown; failures go to
// error reporting only, except a database that is out of use: captures cannot be saved
// then, so the shortcuts stay unregistered and the main window opens to say why.
import { host } from "../../bridge/commands";
import type { ShortcutConflict } from "../../shared/hostTypes";
import { reportError } from "../../bridge/errorReporting";
import { emitChange } from "../../bridge/changes";
import { accelPlainText } from "../../components/keyCaps";
import { listCaptures, sweepExpired } from "../../store/captures";
import { databaseProblem, type Database } from "../../store/database";
import { openDatabase } from "../../bridge/hostDatabase";
import { readSetting, readSettings, writeSetting } from "../../store/settings";

export const SWEEP_PERIOD_MS = 6 * 60 * 60 * 1000;

/** Where the main window opens when the database is out of use; its shell shows why. */
export const DATABASE_PROBLEM_ROUTE = "timeline";

export interface RepeatingTimer {
  /** Calls `run` every period until cancelled; what `run` returns is not waited for. */
  start(run: () => unknown, periodMs: number): unknown;
  cancel(handle: unknown): void;
}

export interface EngineDeps {
  host: Pick<typeof host, "appInfo" | "setShortcuts" | "modelStatus" | "openMain">;
  openDatabase: () => Promise<Database>;
  capturesChanged: () => void;
  now: () => number;
  timer: RepeatingTimer;
  report: (reason: unknown) => void;
}

export const hostEngineDeps: EngineDeps = {
  host,
  openDatabase,
  capturesChanged: () => emitChange("captures-changed"),
  now: () => Date.now(),
  timer: {
    start: (run, periodMs) => setInterval(run, periodMs),
    cancel: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
  },
  report: reportError,
};

/** The settings page's banner for shortcuts that could not be registered at start. */
export function conflictBanner(conflicts: readonly ShortcutConflict[], os: string): string {
  const names = conflicts.map((conflict) => accelPlainText(conflict.accelerator, os)).join(" and ");
  const pronoun = conflicts.length > 1 ? "them" : "it";
  return `${names} couldn't be registered, probably because another app uses ${pronoun}. Choose a different shortcut below.`;
}

async function settingsAndDatabase(deps: EngineDeps) {
  const [db, info] = await Promise.all([deps.openDatabase(), deps.host.appInfo()]);
  return { db, os: info.os, settings: await readSettings(db, info.os) };
}

/** Removes expired entries once; tells the other windows only when some went. */
export async function sweepOnce(deps: EngineDeps): Promise<number> {
  const { db, settings } = await settingsAndDatabase(deps);
  const removed = await sweepExpired(db, settings.retentionDays, deps.now());
  if (removed > 0) deps.capturesChanged();
  return removed;
}

export interface EngineRun {
  /** Cancels the repeating sweep, or keeps it from starting. */
  stop(): void;
  /** Settles once the start sequence has ended, whether it finished or failed. */
  started: Promise<void>;
}

/**
 * Runs the start sequence and then sweeps every six hours. A failure of the start
 * sequence abandons the rest of it, the timer included; a failed sweep ends only itself.
 */
export function startEngine(deps: EngineDeps = hostEngineDeps): EngineRun {
  let stopped = false;
  let handle: unknown = null;

  const sweep = () => sweepOnce(deps).then(() => undefined, deps.report);

  const start = async () => {
    // A database that cannot be opened, or may only be read, fails every capture when it
    // is saved: registering the shortcuts would only lead the user into that failure.
    // The main window names the problem and the file instead.
    if ((await databaseProblem(deps.openDatabase)) !== null) {
      await deps.host.openMain(DATABASE_PROBLEM_ROUTE);
      return;
    }
    const { db, os, settings } = await settingsAndDatabase(deps);
    const conflicts = await deps.host.setShortcuts(settings.captureShortcut, settings.collectShortcut);
    if ((await readSetting(db, "onboarded")) !== "true") {
      const status = await deps.host.modelStatus();
      const knownUser = status.state === "ready" && (await listCaptures(db, "", false, 1)).length > 0;
      if (knownUser) await writeSetting(db, "onboarded", "true");
      else await deps.host.openMain("welcome");
    } else if (conflicts.length > 0) {
      await deps.host.openMain("settings?error=" + encodeURIComponent(conflictBanner(conflicts, os)));
    }
    await sweepOnce(deps);
    if (!stopped) handle = deps.timer.start(sweep, SWEEP_PERIOD_MS);
  };

  return {
    started: start().catch(deps.report),
    stop: () => {
      stopped = true;
      if (handle !== null) deps.timer.cancel(handle);
      handle = null;
    },
  };
}
