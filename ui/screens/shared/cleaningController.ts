// The cleaning state of one screen that cleans entries: which cleaners are chosen, the run
// under way with its progress and stop handle, and the last run's failure. Screens read
// it through `subscribe`/`getState` and drive it with `choose`, `run` and `stop`.
import { emitChange, type ChangeEvent } from "../../bridge/changes";
import { host } from "../../bridge/commands";
import { activeCleaners, CleanAbortedError, cleanEntry, cleaningProgressLine, isCleanRecordCurrent } from "../../cleaners";
import type { CleanEntryOptions } from "../../cleaners";
import { errorText } from "../../shared/errorText";
import type { CaptureEntry, CleanerId } from "../../shared/types";
import type { Database } from "../../store/database";
import { writeSetting } from "../../store/settings";

/** Cleans one entry and gives it back with its new clean record. */
export type CleanFunction = (
  db: Database,
  entry: CaptureEntry,
  cleaners: readonly CleanerId[],
  options: Pick<CleanEntryOptions, "onProgress" | "signal">,
) => Promise<CaptureEntry>;

export interface CleaningProgressView {
  line: string;
  /** 0 to 100, or null while the amount of work is unknown. */
  percent: number | null;
}

export interface CleaningState {
  /** The chosen cleaners, in catalogue order. */
  chosen: readonly CleanerId[];
  /** Set while a run is under way. */
  progress: CleaningProgressView | null;
  /** The text of the last run's failure. */
  error: string | null;
  /** When the run under way started (milliseconds of `now`); null without a run. */
  startedAt: number | null;
}

export interface CleaningControllerOptions {
  clean?: CleanFunction;
  /** Stores the chosen list as the `cleaners` setting. */
  storeChoice?: (db: Database, chosen: readonly CleanerId[]) => Promise<void>;
  emit?: (name: ChangeEvent) => void;
  /** The clock that times a run, in milliseconds. */
  now?: () => number;
}

export const GETTING_READY_LINE = "Getting ready to clean";

/** The product's cleaning: the cleaning pipeline with the host's model program. */
export const cleanWithHostModel: CleanFunction = (db, entry, cleaners, options) =>
  cleanEntry(db, entry, cleaners, { ...options, run: host.runLlama });

/** What a controller uses unless it is given its own: the product's cleaning, store and events. */
export const hostCleaningDeps: Required<CleaningControllerOptions> = {
  clean: cleanWithHostModel,
  storeChoice: (db, chosen) => writeSetting(db, "cleaners", chosen),
  emit: emitChange,
  now: Date.now,
};

export class CleaningController {
  private state: CleaningState = { chosen: [], progress: null, error: null, startedAt: null };
  private connection: Database | null = null;
  private ownChoice = false;
  private current: AbortController | null = null;
  /** Runs of the cleaning function not yet settled, stopped ones included. */
  private readonly unsettled = new Set<Promise<unknown>>();
  private readonly listeners = new Set<() => void>();
  private readonly clean: CleanFunction;
  private readonly storeChoice: (db: Database, chosen: readonly CleanerId[]) => Promise<void>;
  private readonly emit: (name: ChangeEvent) => void;
  readonly now: () => number;

  constructor(options: CleaningControllerOptions = {}) {
    this.clean = options.clean ?? hostCleaningDeps.clean;
    this.storeChoice = options.storeChoice ?? hostCleaningDeps.storeChoice;
    this.emit = options.emit ?? hostCleaningDeps.emit;
    this.now = options.now ?? hostCleaningDeps.now;
  }

  readonly getState = (): CleaningState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The chosen ids in catalogue order: the cleaners a run applies. */
  get active(): CleanerId[] {
    return activeCleaners(this.state.chosen);
  }

  get running(): boolean {
    return this.current !== null;
  }

  setConnection(db: Database | null): void {
    this.connection = db;
  }

  /** The `cleaners` setting read when the screen opened; ignored once the user chose. */
  setDefaultChoice(cleaners: readonly CleanerId[]): void {
    if (!this.ownChoice) this.update({ chosen: activeCleaners(cleaners) });
  }

  /**
   * Makes the list the screen's own choice and stores it as the default for later
   * captures too; `settings-changed` follows a successful write. A failed write rejects,
   * and the choice still holds for this screen.
   */
  async choose(list: readonly CleanerId[]): Promise<void> {
    const chosen = activeCleaners(list);
    this.ownChoice = true;
    this.update({ chosen });
    if (!this.connection) return;
    await this.storeChoice(this.connection, chosen);
    this.emit("settings-changed");
  }

  /**
   * Cleans the entry with the given cleaners (the active ones by default). Resolves with
   * the entry carrying its new cleaned version, or null when the run failed or was
   * stopped; a failure is kept as `error`, a stop leaves none.
   */
  async run(entry: CaptureEntry, cleaners: readonly CleanerId[] = this.active): Promise<CaptureEntry | null> {
    const db = this.connection;
    if (!db) return null;
    this.current?.abort();
    const mine = new AbortController();
    this.current = mine;
    const isCurrent = () => this.current === mine;
    this.update({ error: null, progress: { line: GETTING_READY_LINE, percent: null }, startedAt: this.now() });
    let running: Promise<CaptureEntry> | null = null;
    try {
      running = this.clean(db, entry, cleaners, {
        signal: mine.signal,
        onProgress: (report) => {
          // A run that was replaced keeps quiet; the newer run owns the progress.
          if (!isCurrent()) return;
          const percent = report.total > 0 ? Math.round((report.done / report.total) * 100) : null;
          this.update({ progress: { line: cleaningProgressLine(report), percent } });
        },
      });
      this.unsettled.add(running);
      const cleaned = await running;
      this.emit("captures-changed");
      // Stopped just as the answer came: the screen has moved on and shows what it had.
      return mine.signal.aborted ? null : cleaned;
    } catch (failure) {
      if (!(failure instanceof CleanAbortedError) && isCurrent()) this.update({ error: errorText(failure) });
      return null;
    } finally {
      if (running) this.unsettled.delete(running);
      if (isCurrent()) {
        this.current = null;
        this.update({ progress: null, startedAt: null });
      }
    }
  }

  /** Stops the run under way; it ends without a message. */
  stop(): void {
    this.current?.abort();
  }

  /**
   * Resolves once no run is left in progress. A stopped run still lets the model run it
   * started finish; whoever runs the model next waits for this, so that runs never overlap.
   */
  async settled(): Promise<void> {
    while (this.unsettled.size > 0) await Promise.allSettled([...this.unsettled]);
  }

  clearError(): void {
    if (this.state.error !== null) this.update({ error: null });
  }

  /**
   * Whether the entry's cleaned version is out of step with the active cleaners: a record
   * made with other cleaners, or no record while some cleaners are active.
   */
  stale(entry: Pick<CaptureEntry, "cleaned">): boolean {
    const active = this.active;
    if (entry.cleaned) return !isCleanRecordCurrent(entry.cleaned, active);
    return active.length > 0;
  }

  private update(change: Partial<CleaningState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
