// The settings page's state and what each control does to it: reading everything on
// opening, recording and registering the two shortcuts, storing each choice the moment
// it is made, retention with its sweep, deleting all captures, start at login, the model
// download and the privacy statement. The page reads it through `subscribe`/`getState`.
import { errorText } from "../../shared/errorText";
import type { AppInfo, ModelProgress, ModelStatus, ShortcutConflict } from "../../shared/hostTypes";
import type { CleanerId, FormatId } from "../../shared/types";
import { checkAccelerator, sameCombination } from "../../shortcuts/acceleratorCheck";
import { countExpired, deleteAllCaptures, sweepExpired } from "../../store/captures";
import type { Database } from "../../store/database";
import { readSettings, writeSetting, type RetentionDays, type Settings } from "../../store/settings";
import type { SettingsDeps } from "./deps";

export type ShortcutAction = ShortcutConflict["action"];

/** A shorter retention that would delete entries now, waiting for the user's word. */
export interface RetentionAsk {
  days: RetentionDays;
  /** How many entries it would delete. */
  count: number;
}

export interface SettingsState {
  app: AppInfo | null;
  /** The settings as shown; null until they were read. */
  settings: Settings | null;
  /** What the last registration of the shortcuts could not have. */
  shortcutFailures: readonly ShortcutConflict[];
  model: ModelStatus | null;
  progress: ModelProgress | null;
  /** A download request is in flight. */
  downloading: boolean;
  downloadError: string | null;
  pageError: string | null;
  retentionAsk: RetentionAsk | null;
  deleteAllAsk: boolean;
  /** Start at login is being changed. */
  changingLogin: boolean;
  /** The privacy statement that ships in the bundle is open. */
  privacyOpen: boolean;
}

const INITIAL: SettingsState = {
  app: null,
  settings: null,
  shortcutFailures: [],
  model: null,
  progress: null,
  downloading: false,
  downloadError: null,
  pageError: null,
  retentionAsk: null,
  deleteAllAsk: false,
  changingLogin: false,
  privacyOpen: false,
};

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

interface ShortcutPair {
  capture: string;
  collect: string;
}

const pairOf = (settings: Settings): ShortcutPair => ({ capture: settings.captureShortcut, collect: settings.collectShortcut });

/** Whether the page is busy with the model: a request in flight, or a download under way elsewhere. */
export function downloadBusy(state: Pick<SettingsState, "downloading" | "progress" | "model">): boolean {
  return state.downloading || (state.progress !== null && state.model?.state !== "ready");
}

/** The download's share in percent: received of total, rounded, at most 100; 0 while the total is unknown. */
export function downloadPercent(progress: ModelProgress): number {
  return progress.total > 0 ? Math.min(100, Math.round((progress.received / progress.total) * 100)) : 0;
}

export class SettingsController {
  private state: SettingsState = INITIAL;
  private readonly listeners = new Set<() => void>();
  private connection: Database | null = null;
  /** The settings whose shortcuts were last registered successfully. */
  private lastGood: Settings | null = null;
  /** The global shortcuts are suspended for a recording that has not ended yet. */
  private paused = false;
  /** Host calls about the shortcuts, one after another in the order they were asked for. */
  private shortcutWork: Promise<unknown> = Promise.resolve();
  private stopProgress: (() => void) | null = null;
  /** Counts openings, so that the answers of an earlier one are dropped. */
  private opening = 0;

  constructor(private readonly deps: SettingsDeps) {}

  readonly getState = (): SettingsState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Reads everything the page shows and follows the model's progress until `close`. */
  async open(): Promise<void> {
    const ticket = ++this.opening;
    const current = () => ticket === this.opening;
    this.stopProgress?.();
    this.stopProgress = this.deps.onModelProgress((progress) => {
      if (progress.phase === "failed") {
        // Whichever window ran it, the download is over: its failure shows here with the
        // button to start again, and the status says whether a part is left to resume.
        this.update({ progress: null, downloadError: progress.error });
        this.refreshModel();
        return;
      }
      this.update({ progress });
      // A download that another window ran has ended: the model may be ready now.
      if (progress.phase === "ready") this.refreshModel();
    });
    try {
      const [db, app] = await Promise.all([this.deps.openDatabase(), this.deps.host.appInfo()]);
      if (!current()) return;
      this.connection = db;
      this.update({ app });
      const stored = await readSettings(db, app.os);
      // The system knows better than the stored value whether it starts Vellumkite.
      const launchAtLogin = await this.deps.host.autostartIsEnabled().then(
        (answer) => (typeof answer === "boolean" ? answer : stored.launchAtLogin),
        () => stored.launchAtLogin,
      );
      if (!current()) return;
      const settings = { ...stored, launchAtLogin };
      this.lastGood = settings;
      this.update({ settings });
      const model = await this.deps.host.modelStatus();
      if (current()) this.update({ model });
    } catch (failure) {
      if (current()) this.update({ pageError: errorText(failure) });
    }
  }

  /** Ends the page: stops following the model, and ends a suspension a recording left. */
  close(): void {
    this.opening += 1;
    this.stopProgress?.();
    this.stopProgress = null;
    if (this.paused) this.cancelRecording();
  }

  // ---------- Shortcuts ----------

  /** A recorder started: the global shortcuts are suspended so that pressing one records it. */
  startRecording(): void {
    this.paused = true;
    void this.queueShortcutWork(() => this.deps.host.pauseShortcuts().catch(() => undefined));
  }

  /** A recording ended without a new shortcut: the last working pair is registered again. */
  cancelRecording(): Promise<void> {
    return this.queueShortcutWork(async () => {
      if (!this.lastGood) return;
      const failures = await this.register(pairOf(this.lastGood));
      this.update({ shortcutFailures: failures });
    });
  }

  /** A recorder took a new accelerator: shown at once, registered with the other, stored when both work. */
  commitShortcut(action: ShortcutAction, accelerator: string): Promise<void> {
    const key = action === "capture" ? "captureShortcut" : "collectShortcut";
    const shown = this.state.settings;
    if (shown) this.update({ settings: { ...shown, [key]: accelerator } });
    return this.queueShortcutWork(async () => {
      const settings = this.state.settings;
      if (!settings) return;
      await this.applyShortcuts({ ...pairOf(settings), [action]: accelerator }, action);
    });
  }

  /** Registers a pair in which the shortcut of `changed` is new. */
  private async applyShortcuts(pair: ShortcutPair, changed: ShortcutAction): Promise<void> {
    const db = this.connection;
    if (!db || checkAccelerator(pair.capture) !== null || checkAccelerator(pair.collect) !== null) {
      // Nothing to register: end the suspension with the pair that works.
      await this.restoreLastGood();
      return;
    }
    if (sameCombination(pair.capture, pair.collect)) {
      // The new shortcut is the one the other row already has: it is the new one that
      // cannot be had, so the failure belongs under the row being recorded.
      const other = changed === "capture" ? "Collect" : "Capture";
      this.update({ shortcutFailures: [{ action: changed, accelerator: pair[changed], reason: `it's already your ${other} shortcut` }] });
      await this.restoreLastGood();
      return;
    }
    let failures: ShortcutConflict[];
    try {
      failures = await this.deps.host.setShortcuts(pair.capture, pair.collect);
      this.paused = false;
    } catch (failure) {
      this.update({ pageError: errorText(failure) });
      await this.restoreLastGood();
      return;
    }
    this.update({ shortcutFailures: failures });
    if (failures.length > 0) {
      await this.restoreLastGood();
      return;
    }
    try {
      await writeSetting(db, "captureShortcut", pair.capture);
      await writeSetting(db, "collectShortcut", pair.collect);
    } catch (failure) {
      // Registered but not stored: go back to the pair that is, so both agree.
      this.update({ pageError: errorText(failure) });
      await this.restoreLastGood();
      return;
    }
    const settings = this.state.settings;
    if (settings) {
      const next = { ...settings, captureShortcut: pair.capture, collectShortcut: pair.collect };
      this.lastGood = next;
      this.update({ settings: next });
    }
    this.deps.emit("settings-changed");
  }

  /** Registers the last working pair again, without showing its answer, and shows it. */
  private async restoreLastGood(): Promise<void> {
    const good = this.lastGood;
    if (!good) return;
    await this.register(pairOf(good));
    const settings = this.state.settings;
    if (settings) this.update({ settings: { ...settings, captureShortcut: good.captureShortcut, collectShortcut: good.collectShortcut } });
  }

  private async register(pair: ShortcutPair): Promise<ShortcutConflict[]> {
    try {
      const failures = await this.deps.host.setShortcuts(pair.capture, pair.collect);
      this.paused = false;
      return failures;
    } catch (failure) {
      this.deps.report(failure);
      return [];
    }
  }

  private queueShortcutWork(job: () => Promise<unknown>): Promise<void> {
    const next = this.shortcutWork.then(job).then(
      () => undefined,
      (failure: unknown) => this.deps.report(failure),
    );
    this.shortcutWork = next;
    return next;
  }

  /** Puts a capture command on the clipboard, for the desktop's keyboard settings. */
  async copyCommand(command: string): Promise<void> {
    try {
      await this.deps.copyText(command);
      this.deps.toast("Command copied");
    } catch (failure) {
      this.deps.toast(`Couldn't copy the command: ${errorText(failure)}`, { tone: "err" });
    }
  }

  // ---------- Copying and cleaning ----------

  chooseFormat(format: FormatId): Promise<void> {
    return this.storeChoice("defaultFormat", format);
  }

  chooseCleaners(cleaners: CleanerId[]): Promise<void> {
    return this.storeChoice("cleaners", cleaners);
  }

  setCopyAtOnce(on: boolean): Promise<void> {
    return this.storeChoice("copyAtOnce", on);
  }

  private async storeChoice<K extends "defaultFormat" | "cleaners" | "copyAtOnce">(key: K, value: Settings[K]): Promise<void> {
    const db = this.connection;
    const before = this.state.settings;
    if (!db || !before) return;
    this.update({ settings: { ...before, [key]: value } });
    try {
      await writeSetting(db, key, value);
    } catch (failure) {
      const settings = this.state.settings;
      this.update({ pageError: errorText(failure), settings: settings && { ...settings, [key]: before[key] } });
      return;
    }
    this.deps.emit("settings-changed");
  }

  // ---------- Captures ----------

  /** A new retention: applied at once, or asked about first when it would delete entries now. */
  async chooseRetention(days: RetentionDays): Promise<void> {
    const db = this.connection;
    const settings = this.state.settings;
    if (!db || !settings || days === settings.retentionDays) return;
    try {
      const count = await countExpired(db, days, this.deps.now());
      if (count > 0) this.update({ retentionAsk: { days, count } });
      else await this.applyRetention(db, days);
    } catch (failure) {
      this.update({ pageError: errorText(failure) });
    }
  }

  async confirmRetention(): Promise<void> {
    const ask = this.state.retentionAsk;
    const db = this.connection;
    this.update({ retentionAsk: null });
    if (!ask || !db) return;
    try {
      await this.applyRetention(db, ask.days);
    } catch (failure) {
      this.update({ pageError: errorText(failure) });
    }
  }

  cancelRetention(): void {
    this.update({ retentionAsk: null });
  }

  private async applyRetention(db: Database, days: RetentionDays): Promise<void> {
    const before = this.state.settings;
    if (!before) return;
    this.update({ settings: { ...before, retentionDays: days } });
    try {
      await writeSetting(db, "retentionDays", days);
    } catch (failure) {
      const settings = this.state.settings;
      this.update({ settings: settings && { ...settings, retentionDays: before.retentionDays } });
      throw failure;
    }
    const deleted = await sweepExpired(db, days, this.deps.now());
    if (deleted > 0) {
      this.deps.emit("captures-changed");
      this.deps.toast(`Deleted ${deleted} older ${plural(deleted, "capture", "captures")}`);
    }
  }

  askDeleteAll(): void {
    this.update({ deleteAllAsk: true });
  }

  cancelDeleteAll(): void {
    this.update({ deleteAllAsk: false });
  }

  async confirmDeleteAll(): Promise<void> {
    this.update({ deleteAllAsk: false });
    const db = this.connection;
    if (!db) return;
    let deleted: number;
    try {
      deleted = await deleteAllCaptures(db);
    } catch (failure) {
      this.update({ pageError: errorText(failure) });
      return;
    }
    this.deps.emit("captures-changed");
    this.deps.toast(deleted === 0 ? "Nothing to delete" : `Deleted ${deleted} ${plural(deleted, "capture", "captures")}`);
  }

  // ---------- General ----------

  /** Turns start at login on or off: the system first, and only then the page and the store. */
  async setLaunchAtLogin(on: boolean): Promise<void> {
    const db = this.connection;
    if (!db || !this.state.settings || this.state.changingLogin) return;
    this.update({ changingLogin: true });
    try {
      await (on ? this.deps.host.autostartEnable() : this.deps.host.autostartDisable());
    } catch (failure) {
      this.update({ changingLogin: false, pageError: `Couldn't change this: ${errorText(failure)}` });
      return;
    }
    const settings = this.state.settings;
    this.update({ changingLogin: false, pageError: null, settings: settings && { ...settings, launchAtLogin: on } });
    try {
      await writeSetting(db, "launchAtLogin", on);
    } catch (failure) {
      this.update({ pageError: errorText(failure) });
    }
  }

  openDocuments(): void {
    this.deps.host.openDocuments().catch((failure) => this.deps.toast(errorText(failure), { tone: "err" }));
  }

  /** Whether Privacy opens the product's site in the browser rather than the statement in the bundle. */
  get privacyOnline(): boolean {
    return this.deps.webAddress !== "";
  }

  /** The privacy page on the product's site when this build has one, else the statement in the bundle. */
  openPrivacy(): void {
    if (!this.privacyOnline) {
      this.update({ privacyOpen: true });
      return;
    }
    this.deps.host
      .openUrl(`${this.deps.webAddress}/privacy`)
      .catch((failure) => this.deps.toast(errorText(failure), { tone: "err" }));
  }

  closePrivacy(): void {
    this.update({ privacyOpen: false });
  }

  // ---------- Reading model ----------

  async download(): Promise<void> {
    if (this.state.downloading) return;
    this.update({ downloading: true, downloadError: null });
    try {
      const model = await this.deps.host.downloadModel();
      this.update({ model });
    } catch (failure) {
      this.update({ downloadError: errorText(failure), progress: null });
      this.refreshModel();
    } finally {
      this.update({ downloading: false });
    }
  }

  private refreshModel(): void {
    this.deps.host
      .modelStatus()
      .then((model) => this.update({ model }))
      .catch(() => undefined);
  }

  private update(change: Partial<SettingsState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
