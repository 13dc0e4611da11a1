// The Captures page's state and what changes it: opening, loading the list (at once, or
// after the search's pause), the multiple selection, reading the selected entries whole for
// the preview, copying, pinning, deleting with undo. The screen reads it through
// `subscribe`/`getState` and renders; everything outside the page comes through its deps.
import { showToast } from "../../components/toasts";
import { copyCaptures } from "../../render/copyCaptures";
import { outputFormat } from "../../render/formats";
import { errorText } from "../../shared/errorText";
import type { CaptureEntry, FormatId, PartsVersion } from "../../shared/types";
import {
  deleteCapture,
  getCaptures,
  listCaptureItems,
  restoreCapture,
  setPinned,
  type CaptureListItem,
} from "../../store/captures";
import { databaseProblemOf, type Database } from "../../store/database";
import { readSettings } from "../../store/settings";
import type { TimelineDeps } from "./deps";
import { afterDeletion, clickRow, inListOrder, keepSelected, step, type ClickModifiers } from "./selection";
import { logTiming, since } from "./timing";

export type ShowFilter = "all" | "pinned";

/** How long the list waits after the last change of a search before it asks the store. */
export const SEARCH_PAUSE_MS = 120;

export const PINNED_TEXT = "Pinned. It stays whatever your retention setting.";
export const UNPINNED_TEXT = "Unpinned";

/** The selected entries read whole, and the selection (ids in list order) they were read for. */
export interface PreviewEntries {
  key: string;
  entries: readonly CaptureEntry[];
}

export interface TimelineState {
  /** Set once the connection is open and the settings were read. */
  opened: boolean;
  /** The loaded list, newest first; null until the first load. */
  items: readonly CaptureListItem[] | null;
  /** When the list was loaded: the moment its day labels count from. */
  loadedAt: number;
  search: string;
  show: ShowFilter;
  /** Selected ids, in the order they were selected. */
  selected: readonly number[];
  anchor: number | null;
  format: FormatId;
  version: PartsVersion;
  /** The capture shortcut, for the empty page. */
  shortcut: string | null;
  loadError: string | null;
  preview: PreviewEntries | null;
  /** Why the selected entries could not be read. */
  previewError: string | null;
  /** The entry to bring into view, raised with a new count each time it is asked for. */
  reveal: { id: number; count: number } | null;
}

const START: TimelineState = {
  opened: false,
  items: null,
  loadedAt: 0,
  search: "",
  show: "all",
  selected: [],
  anchor: null,
  format: "plain",
  version: "cleaned",
  shortcut: null,
  loadError: null,
  preview: null,
  previewError: null,
  reveal: null,
};

/** The selection's key: its ids in list order. */
export function selectionKey(ids: readonly number[]): string {
  return ids.join(",");
}

export class TimelineController {
  private state: TimelineState;
  private db: Database | null = null;
  private readonly listeners = new Set<() => void>();
  private cancelPause: (() => void) | null = null;
  private loadTicket = 0;
  private previewTicket = 0;
  private revealCount = 0;
  private deleting = false;
  private stopped = false;
  /** Entries read whole since the last load, by id. */
  private readonly whole = new Map<number, CaptureEntry>();

  constructor(
    private readonly deps: TimelineDeps,
    select: number | null = null,
  ) {
    this.state = { ...START, selected: select === null ? [] : [select] };
  }

  readonly getState = (): TimelineState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The ids of the loaded list, newest first. */
  private ids(): number[] {
    return (this.state.items ?? []).map((item) => item.id);
  }

  /** The selected list items, in list order. */
  selectedItems(): CaptureListItem[] {
    const chosen = new Set(this.state.selected);
    return (this.state.items ?? []).filter((item) => chosen.has(item.id));
  }

  /**
   * Opens the connection, reads the settings (format and shortcut) and loads the list. A
   * database that is out of use as a whole is not repeated here: the window names it above
   * every page.
   */
  async open(): Promise<void> {
    try {
      const db = await this.deps.openDatabase();
      const info = await this.deps.host.appInfo();
      const settings = await readSettings(db, info.os);
      if (this.stopped) return;
      this.db = db;
      this.set({ opened: true, format: settings.defaultFormat, shortcut: settings.captureShortcut });
    } catch (failure) {
      if (!this.stopped && databaseProblemOf(failure) === null) this.set({ loadError: errorText(failure) });
      return;
    }
    await this.load(true);
  }

  /** Opens the page, again after `stop` when the same page is shown once more. */
  start(): Promise<void> {
    this.stopped = false;
    return this.open();
  }

  /** Stops the pending search and every later change of state. */
  stop(): void {
    this.stopped = true;
    this.cancelPause?.();
    this.cancelPause = null;
  }

  setSearch(search: string): void {
    this.set({ search });
    this.listChanged();
  }

  setShow(show: ShowFilter): void {
    if (show === this.state.show) return;
    this.set({ show });
    this.listChanged();
  }

  setFormat(format: FormatId): void {
    this.set({ format });
  }

  setVersion(version: PartsVersion): void {
    this.set({ version });
  }

  /**
   * The search or the filter changed: the list loads after a pause while there is search
   * text, at once without. Either way the change makes a pending or running load stale.
   */
  private listChanged(): void {
    this.cancelPause?.();
    this.cancelPause = null;
    this.loadTicket += 1;
    if (this.state.search === "") {
      void this.load();
      return;
    }
    this.cancelPause = this.deps.wait(() => {
      this.cancelPause = null;
      void this.load();
    }, SEARCH_PAUSE_MS);
  }

  /** Loads the list again now, as after a change in another window or on focus. */
  reload(): Promise<void> {
    return this.load();
  }

  private async load(first = false): Promise<void> {
    const db = this.db;
    if (!db || this.stopped) return;
    this.cancelPause?.();
    this.cancelPause = null;
    const ticket = ++this.loadTicket;
    const { search, show } = this.state;
    let items: CaptureListItem[];
    try {
      const started = performance.now();
      items = await listCaptureItems(db, search, show === "pinned");
      logTiming(`list read in ${since(started)} ms (${items.length} entries)`);
    } catch (failure) {
      if (ticket === this.loadTicket && !this.stopped) this.set({ loadError: errorText(failure) });
      return;
    }
    if (ticket !== this.loadTicket || this.stopped) return;
    const ids = items.map((item) => item.id);
    const selected = keepSelected(this.state.selected, ids);
    this.whole.clear();
    this.set({ items, loadedAt: Date.now(), loadError: null, selected });
    if (first && selected.length > 0) this.reveal(selected[selected.length - 1]);
    await this.readPreview(true);
  }

  /** Reads the selected entries whole for the preview, unless they are in hand already. */
  private async readPreview(again = false): Promise<void> {
    const db = this.db;
    if (!db) return;
    const ids = inListOrder(this.state.selected, this.ids());
    const key = selectionKey(ids);
    if (!again && this.state.preview?.key === key) return;
    const ticket = ++this.previewTicket;
    if (ids.length === 0) {
      this.set({ preview: null, previewError: null });
      return;
    }
    const missing = ids.filter((id) => !this.whole.has(id));
    try {
      if (missing.length > 0) for (const entry of await getCaptures(db, missing)) this.whole.set(entry.id, entry);
    } catch (failure) {
      if (ticket === this.previewTicket && !this.stopped) this.set({ previewError: errorText(failure) });
      return;
    }
    if (ticket !== this.previewTicket || this.stopped) return;
    const entries = ids.flatMap((id) => this.whole.get(id) ?? []);
    this.set({ preview: { key, entries }, previewError: null });
  }

  private reveal(id: number): void {
    this.revealCount += 1;
    this.set({ reveal: { id, count: this.revealCount } });
  }

  private choose(selected: readonly number[], anchor: number | null): void {
    this.set({ selected, anchor });
    void this.readPreview();
  }

  clickRow(id: number, modifiers: ClickModifiers): void {
    const next = clickRow(this.state, this.ids(), id, modifiers);
    this.choose(next.selected, next.anchor);
  }

  /** Down (1) or Up (-1) from the last selected entry, brought into view. */
  step(direction: 1 | -1): void {
    const next = step(this.state, this.ids(), direction);
    this.choose(next.selected, next.anchor);
    if (next.anchor !== null) this.reveal(next.anchor);
  }

  selectAll(): void {
    this.choose(this.ids(), this.state.anchor);
  }

  /** The route named an entry: it alone is selected (the first entry when it is not listed). */
  selectOnly(id: number): void {
    const ids = this.ids();
    const selected = this.state.items === null ? [id] : keepSelected([id], ids);
    this.choose(selected, this.state.anchor);
    if (selected.length > 0 && this.state.items !== null) this.reveal(selected[0]);
  }

  /** Copies the selection, read afresh, in the page's format and version. */
  async copy(): Promise<void> {
    const db = this.db;
    const ids = inListOrder(this.state.selected, this.ids());
    if (!db || ids.length === 0) return;
    const { format, version } = this.state;
    let entries: CaptureEntry[];
    try {
      entries = await getCaptures(db, ids);
    } catch (failure) {
      showToast(errorText(failure), { tone: "err" });
      return;
    }
    if (entries.length === 0) return;
    const result = await copyCaptures(entries, format, version, this.deps.clipboard);
    if (!result.copied) {
      showToast(result.message, { tone: "err" });
      return;
    }
    const count = entries.length > 1 ? `${entries.length} captures ` : "";
    showToast(`Copied ${count}as ${outputFormat(format).messageLabel}`);
  }

  /** Pins the single selected entry, or unpins it. Store failures reach the caller. */
  async togglePin(): Promise<void> {
    const db = this.db;
    const items = this.selectedItems();
    if (!db || items.length !== 1) return;
    const [item] = items;
    await setPinned(db, item.id, !item.pinned);
    await this.load();
    showToast(item.pinned ? UNPINNED_TEXT : PINNED_TEXT);
  }

  /**
   * Deletes the selection one entry at a time in list order, selects the entry that takes
   * the first one's place, and offers Undo with every column of what went. Store failures
   * reach the caller; what was done stays done.
   */
  async deleteSelection(): Promise<void> {
    const db = this.db;
    const listed = this.ids();
    const ids = inListOrder(this.state.selected, listed);
    if (!db || ids.length === 0 || this.deleting) return;
    this.deleting = true;
    try {
      const entries = await getCaptures(db, ids);
      for (const id of ids) await deleteCapture(db, id);
      const next = afterDeletion(listed, ids);
      this.choose(next === null ? [] : [next], next);
      await this.load();
      this.deps.capturesChanged();
      const text = ids.length === 1 ? "Capture deleted" : `${ids.length} captures deleted`;
      showToast(text, {
        tone: "info",
        action: { label: "Undo", onPress: () => void this.undo(entries).catch(this.deps.report) },
      });
    } finally {
      this.deleting = false;
    }
  }

  /** Puts deleted entries back under their ids, in the same order, and selects exactly them. */
  async undo(entries: readonly CaptureEntry[]): Promise<void> {
    const db = this.db;
    if (!db) return;
    for (const entry of entries) await restoreCapture(db, entry);
    const ids = entries.map((entry) => entry.id);
    this.choose(ids, ids[0] ?? null);
    await this.load();
    if (ids.length > 0 && !this.stopped) this.reveal(ids[0]);
    this.deps.capturesChanged();
  }

  /** The empty page's "Capture text". */
  startCapture(): void {
    this.deps.host.startCapture("single").catch((failure: unknown) => showToast(errorText(failure), { tone: "err" }));
  }

  private set(change: Partial<TimelineState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
