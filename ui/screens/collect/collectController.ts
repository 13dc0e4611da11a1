// The collect window's session: the areas the overlay hands over, in the user's order, kept
// saved as one timeline entry of kind "session" after every change (the writes run one
// after another through a chain), the output format, the cleaners, copying all areas as
// one text, and discarding. The window reads it through `subscribe`/`getState`.
import { activeCleaners, cleanParts, throwIfAborted } from "../../cleaners";
import { showToast } from "../../components/toasts";
import { copyCaptures } from "../../render/copyCaptures";
import { areaWord, captureTitle, partTotals } from "../../render/entryViews";
import { outputFormat } from "../../render/formats";
import { renderParts } from "../../render/renderParts";
import { errorText } from "../../shared/errorText";
import type { CaptureEntry, CleanerId, CleanRecord, FormatId, Part } from "../../shared/types";
import { deleteCapture, getCapture, replaceParts, saveCapture, setCleanRecord } from "../../store/captures";
import type { Database } from "../../store/database";
import { readSettings } from "../../store/settings";
import { CleaningController, type CleanFunction } from "../shared/cleaningController";
import type { CollectDeps } from "./deps";
import { WriteChain } from "./writeChain";

export interface CollectState {
  /** Set once the connection is open and the settings were read. */
  opened: boolean;
  os: string;
  /** The collect shortcut, for the empty list. */
  shortcut: string | null;
  /** The collected areas in session order; a new array after every change. */
  parts: Part[];
  format: FormatId;
  /** The last session write failed; the next change writes the session again. */
  unsaved: boolean;
  discardAsked: boolean;
  /** Raised by every successful copy. */
  copyPulse: number;
}

const START: CollectState = {
  opened: false,
  os: "windows",
  shortcut: null,
  parts: [],
  format: "plain",
  unsaved: false,
  discardAsked: false,
  copyPulse: 0,
};

/** The longest piece of an area's text that its list item shows after the title. */
export const AREA_TEXT_LIMIT = 160;

/** An area as its list item shows it: the title, and the rest of its plain text after it. */
export function areaView(part: Part): { title: string; rest: string } {
  const plainText = renderParts([part], "plain").text;
  const title = captureTitle({ parts: [part], plainText, sourceName: null, cleaned: null });
  const at = plainText.indexOf(title);
  const rest = (at < 0 ? plainText : plainText.slice(0, at) + plainText.slice(at + title.length)).trim();
  return { title, rest: rest.length > AREA_TEXT_LIMIT ? rest.slice(0, AREA_TEXT_LIMIT - 1).trimEnd() + "…" : rest };
}

/** Whether an event's payload has the shape of a part; another window's data is not trusted blindly. */
export function isPart(value: unknown): value is Part {
  if (typeof value !== "object" || value === null) return false;
  const { blocks, meta } = value as Partial<Record<keyof Part, unknown>>;
  if (!Array.isArray(blocks) || typeof meta !== "object" || meta === null) return false;
  const m = meta as Record<string, unknown>;
  return (
    ["wordCount", "lineCount", "blockCount"].every((key) => Number.isFinite(m[key])) &&
    ["capturedAt", "os", "modelId", "modelVersion"].every((key) => typeof m[key] === "string") &&
    blocks.every((block) => typeof block === "object" && block !== null && Array.isArray((block as { lines?: unknown }).lines))
  );
}

/** The session as one entry in memory, as it is copied: no clean record yet. */
export function sessionEntry(id: number, parts: Part[], format: FormatId): CaptureEntry {
  const totals = partTotals(parts);
  const meta = parts[0].meta;
  return {
    id,
    createdAt: meta.capturedAt,
    kind: "session",
    format,
    wordCount: totals.words,
    lineCount: totals.lines,
    blockCount: totals.blocks,
    os: meta.os,
    modelId: meta.modelId,
    modelVersion: meta.modelVersion,
    plainText: totals.plain,
    parts,
    pinned: false,
    sourceName: null,
    cleaned: null,
  };
}

export class CollectController {
  readonly cleaning: CleaningController;
  private state: CollectState = START;
  private readonly listeners = new Set<() => void>();
  private readonly writes = new WriteChain();
  private db: Database | null = null;
  private opening: Promise<void> | null = null;
  private started = false;
  private copying = false;
  private sessionId: number | null = null;
  /** The parts the session entry holds since the last write that succeeded. */
  private stored: Part[] | null = null;

  constructor(private readonly deps: CollectDeps) {
    const clean: CleanFunction = (db, entry, cleaners, options) => this.cleanSession(db, entry, cleaners, options);
    this.cleaning = new CleaningController({ clean, emit: deps.emit });
  }

  readonly getState = (): CollectState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * Listens for areas and the collect shortcut, opens the window once and starts the first
   * collect capture once; returns the function that stops listening and any cleaning run.
   */
  start(): () => void {
    const stopRegions = this.deps.onCollectRegion((payload) => this.add(payload));
    const stopShortcut = this.deps.onCollectShortcut(() => void this.startCapture());
    this.opening ??= this.open();
    return () => {
      stopRegions();
      stopShortcut();
      this.cleaning.stop();
    };
  }

  private async open(): Promise<void> {
    try {
      const db = await this.deps.openDatabase();
      const info = await this.deps.host.appInfo();
      const settings = await readSettings(db, info.os);
      this.db = db;
      this.cleaning.setConnection(db);
      this.cleaning.setDefaultChoice(settings.cleaners);
      this.set({ opened: true, os: info.os, format: settings.defaultFormat, shortcut: settings.collectShortcut });
    } catch (failure) {
      showToast(errorText(failure), { tone: "err" });
      return;
    }
    if (!this.started) {
      this.started = true;
      await this.startCapture();
    }
  }

  /** Opens the overlay for one more area. */
  async startCapture(): Promise<void> {
    try {
      await this.deps.host.startCapture("collect");
    } catch (failure) {
      showToast(errorText(failure), { tone: "err" });
    }
  }

  /** "Add area": another capture, except while cleaning runs. */
  addArea(): void {
    if (!this.cleaning.running) void this.startCapture();
  }

  /** An area handed over by the overlay joins the end of the list. */
  add(payload: unknown): Promise<void> {
    if (!isPart(payload)) {
      this.deps.report(new Error("collect-region carried something that is not a part"));
      return Promise.resolve();
    }
    return this.change([...this.state.parts, payload]);
  }

  /** Moves an area one place up (-1) or down (1); a move past either end changes nothing. */
  move(index: number, step: -1 | 1): Promise<void> {
    const parts = this.state.parts;
    const target = index + step;
    if (index < 0 || index >= parts.length || target < 0 || target >= parts.length) return Promise.resolve();
    const next = [...parts];
    [next[index], next[target]] = [next[target], next[index]];
    return this.change(next);
  }

  remove(index: number): Promise<void> {
    if (index < 0 || index >= this.state.parts.length) return Promise.resolve();
    return this.change(this.state.parts.filter((_, at) => at !== index));
  }

  setFormat(format: FormatId): Promise<void> {
    if (format === this.state.format) return Promise.resolve();
    this.set({ format });
    return this.state.parts.length > 0 ? this.writeSession().then(() => undefined) : Promise.resolve();
  }

  chooseCleaners(list: readonly CleanerId[]): void {
    this.cleaning.choose(list).catch((failure: unknown) => showToast(errorText(failure), { tone: "err" }));
  }

  private async change(parts: Part[]): Promise<void> {
    this.set({ parts });
    await this.writeSession();
  }

  /**
   * Writes the list and format as they are now, after every write asked for before;
   * resolves to whether the write succeeded.
   */
  private writeSession(): Promise<boolean> {
    const { parts, format } = this.state;
    return this.writes.run(async () => {
      await this.opening;
      const db = this.db;
      if (!db) return false;
      try {
        if (parts.length === 0) {
          if (this.sessionId !== null) await deleteCapture(db, this.sessionId);
          this.sessionId = null;
        } else if (this.sessionId === null || (await getCapture(db, this.sessionId)) === null) {
          // A session deleted from the timeline meanwhile comes back as a new entry.
          this.sessionId = await saveCapture(db, parts, format, "session");
        } else {
          await replaceParts(db, this.sessionId, parts, format);
        }
        this.stored = parts.length > 0 ? parts : null;
        this.set({ unsaved: false });
        this.deps.emit("captures-changed");
        return true;
      } catch (failure) {
        this.set({ unsaved: true });
        showToast(`Couldn't save the session: ${errorText(failure)}`, { tone: "err" });
        return false;
      }
    });
  }

  /**
   * Cleans the session's parts. The record is stored on the session entry in the write
   * chain, and only while that entry still holds exactly the parts that were cleaned: an
   * area that arrived meanwhile has rewritten it, and the record would not match.
   */
  private async cleanSession(
    db: Database,
    entry: CaptureEntry,
    cleaners: readonly CleanerId[],
    options: Parameters<CleanFunction>[3],
  ): Promise<CaptureEntry> {
    const active = activeCleaners(cleaners);
    const { parts, report } = await cleanParts(entry.parts, { cleaners: active, run: this.deps.runModel, ...options });
    throwIfAborted(options.signal);
    const record: CleanRecord = { cleaners: active, parts, report, at: this.deps.now().toISOString() };
    await this.writes.run(async () => {
      if (entry.id !== 0 && this.sessionId === entry.id && this.stored === entry.parts) {
        await setCleanRecord(db, entry.id, record);
      }
    });
    return { ...entry, cleaned: record };
  }

  /**
   * Copies every area as one text in the window's format, cleaned first when cleaners are
   * active. Waits for the pending session writes, so a clean record lands on the entry
   * that holds the copied parts.
   */
  async copyAll(): Promise<void> {
    if (!this.state.opened || this.state.parts.length === 0 || this.cleaning.running || this.copying) return;
    this.copying = true;
    try {
      await this.writes.drain();
      const { parts, format } = this.state;
      if (parts.length === 0) return;
      let entry = sessionEntry(this.sessionId ?? 0, parts, format);
      const active = this.cleaning.active;
      if (active.length > 0) {
        const cleaned = await this.cleaning.run(entry, active);
        if (!cleaned) {
          // A stop ends quietly; a failure is told once, and copying stays open.
          const error = this.cleaning.getState().error;
          if (error !== null) {
            showToast(error, { tone: "err" });
            this.cleaning.clearError();
          }
          return;
        }
        entry = cleaned;
      }
      const result = await copyCaptures([entry], format, "cleaned", this.deps.clipboard);
      if (!result.copied) {
        showToast(result.message, { tone: "err" });
        return;
      }
      const lead = entry.cleaned ? "Cleaned and copied" : "Copied";
      showToast(`${lead} ${areaWord(parts.length)} as ${outputFormat(format).messageLabel}`);
      this.set({ copyPulse: this.state.copyPulse + 1 });
    } finally {
      this.copying = false;
    }
  }

  askDiscard(): void {
    if (this.state.parts.length > 0) this.set({ discardAsked: true });
  }

  cancelDiscard(): void {
    this.set({ discardAsked: false });
  }

  /**
   * Empties the list, which deletes the session entry, then closes the window. When the
   * entry could not be deleted it is still in Captures with its areas: the window stays
   * open with them and the failure, so the user can discard again or keep them.
   */
  async discard(): Promise<void> {
    this.cleaning.stop();
    const areas = this.state.parts;
    this.set({ discardAsked: false, parts: [] });
    if (await this.writeSession()) {
      await this.close();
      return;
    }
    // Areas that arrived meanwhile join the ones the entry still holds, and are written.
    const arrived = this.state.parts;
    this.set({ parts: [...areas, ...arrived] });
    if (arrived.length > 0) await this.writeSession();
  }

  /** Closes the window once the writes asked for have finished; the entry stays. */
  async close(): Promise<void> {
    await this.writes.drain();
    await this.deps.host.closeWindow("collect").catch(() => undefined);
  }

  private set(change: Partial<CollectState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
