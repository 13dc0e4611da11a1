// The documents window's state and flows: start-up, reading one file (save first, then
// clean, then copy), the estimate of the model's time before structuring (asked about
// when it is long), stopping, copying in any format and the drag-over mark. The screen
// reads it through `subscribe`/`getState` and turns keys and clicks into its calls.
import {
  DocumentError,
  DOCUMENT_ERROR_HEADLINES,
  DOCUMENT_SIZE_LIMIT,
  estimateStructuring,
  isDocumentError,
  isLongReading,
  measuredSpeed,
  STOPPED_MESSAGE,
  timedRunner,
  type StructuringEstimate,
  OTHER_DOCUMENT_ERROR_HEADLINE,
  tooLargeError,
  type DocumentProgress,
} from "../../documents";
import { copyCaptures } from "../../render/copyCaptures";
import { outputFormat } from "../../render/formats";
import { errorText } from "../../shared/errorText";
import type { CaptureEntry, FormatId, PartsVersion } from "../../shared/types";
import { getCapture, saveCapture } from "../../store/captures";
import type { Database } from "../../store/database";
import { readSettings, readStructuringSpeed, writeStructuringSpeed } from "../../store/settings";
import { CleaningController } from "../shared/cleaningController";
import type { DocumentsDeps } from "./deps";

export type DocumentsView = "idle" | "no-model" | "working" | "error" | "done";

export interface WorkingDetail {
  name: string;
  size: number;
  stage: DocumentProgress | null;
  /** Whole seconds since the reading began. */
  seconds: number;
  /** How many model requests and how long structuring will take, once the file is read. */
  estimate: StructuringEstimate | null;
  /** The estimate is long and the window waits for the user to go on or stop. */
  asking: boolean;
}

export interface DocumentsStatus {
  tone: "ok" | "warn" | "err";
  text: string;
}

export interface DocumentsState {
  view: DocumentsView;
  working: WorkingDetail | null;
  error: { headline: string; sentence: string } | null;
  entry: CaptureEntry | null;
  format: FormatId;
  version: PartsVersion;
  status: DocumentsStatus | null;
  os: string;
  over: boolean;
  copies: number;
  ready: boolean;
}

/** A file to read: its name, size and a way to get its bytes. */
export interface DocumentFile {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export const NO_MODEL_SENTENCE =
  "Vellumkite needs its reading model before it can read documents. It's a one-time download that runs on this device.";
export const NOT_SAVED_MESSAGE = "The document could not be saved";

/** The file's bytes; a failure names what the browser said. */
export async function readFileBytes(file: Pick<DocumentFile, "arrayBuffer">): Promise<Uint8Array> {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch (failure) {
    const reason = failure instanceof Error && failure.message ? failure.message : "unknown error";
    throw new Error(`The file couldn't be read: ${reason}`);
  }
}

/** The headline and sentence the error view shows for a failure of reading. */
export function documentFailure(failure: unknown): { headline: string; sentence: string } {
  if (isDocumentError(failure)) return { headline: DOCUMENT_ERROR_HEADLINES[failure.code], sentence: failure.message };
  return { headline: OTHER_DOCUMENT_ERROR_HEADLINE, sentence: errorText(failure) };
}

interface StopHandle {
  stopped: boolean;
}

export class DocumentsController {
  private state: DocumentsState = {
    view: "idle",
    working: null,
    error: null,
    entry: null,
    format: "plain",
    version: "cleaned",
    status: null,
    os: "macos",
    over: false,
    copies: 0,
    ready: false,
  };
  private readonly listeners = new Set<() => void>();
  private db: Database | null = null;
  private reading: StopHandle | null = null;
  private stopTicking: (() => void) | null = null;
  private copying = false;
  private answerLongReading: ((goOn: boolean) => void) | null = null;
  private dragDepth = 0;
  readonly cleaning: CleaningController;

  constructor(private readonly deps: DocumentsDeps) {
    this.cleaning = new CleaningController({ clean: deps.clean });
  }

  readonly getState = (): DocumentsState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  async start(): Promise<void> {
    try {
      const db = await this.deps.openDatabase();
      const info = await this.deps.host.appInfo();
      this.update({ os: info.os });
      const [settings, status] = await Promise.all([readSettings(db, info.os), this.deps.host.modelStatus()]);
      this.db = db;
      this.cleaning.setConnection(db);
      this.cleaning.setDefaultChoice(settings.cleaners);
      this.update({ format: settings.defaultFormat, ...(status.state === "ready" ? {} : { view: "no-model" as const }), ready: true });
    } catch (failure) {
      this.deps.report(failure);
      this.update({ view: "error", error: { headline: "Couldn't start", sentence: errorText(failure) }, ready: true });
    }
  }

  /** The window is going away: a reading in progress stops. */
  dispose(): void {
    this.stopReading();
    this.cleaning.stop();
  }

  async readFile(file: DocumentFile): Promise<void> {
    if (!this.db || this.state.view === "working") return;
    const db = this.db;
    // The document shown may still be cleaning: that clean stops, and nothing of it is copied.
    this.stopReading();
    this.cleaning.stop();
    const handle: StopHandle = { stopped: false };
    this.reading = handle;
    try {
      const [info, model] = await Promise.all([this.deps.host.appInfo(), this.deps.host.modelStatus()]);
      if (handle.stopped) return;
      if (model.state !== "ready") {
        this.update({ view: "no-model" });
        return;
      }
      this.cleaning.clearError();
      this.update({
        view: "working",
        working: { name: file.name, size: file.size, stage: null, seconds: 0, estimate: null, asking: false },
        entry: null,
        status: null,
        error: null,
      });
      this.startTicking();
      if (file.size > DOCUMENT_SIZE_LIMIT) throw tooLargeError(file.size);
      const speed = await readStructuringSpeed(db).catch(() => null);
      const bytes = await readFileBytes(file);
      const modelTime = { ms: 0 };
      let estimate: StructuringEstimate | null = null;
      const part = await this.deps.readDocument({
        name: file.name,
        bytes,
        os: info.os,
        model: { id: model.id, version: model.version },
        // One model run at a time: a stopped clean's run finishes before this reading's first.
        run: timedRunner(
          async (request) => {
            await this.cleaning.settled();
            return this.deps.runModel(request);
          },
          () => this.deps.ticker.now(),
          modelTime,
        ),
        recognisePage: this.deps.recognisePage ?? undefined,
        recognisePicture: this.deps.recognisePicture ?? undefined,
        signal: handle,
        onProgress: (stage) => {
          const working = this.state.working;
          if (!handle.stopped && working) this.update({ working: { ...working, stage } });
        },
        beforeStructuring: async (content) => {
          estimate = estimateStructuring(content, speed);
          const working = this.state.working;
          if (handle.stopped || !working) throw new DocumentError("stopped", STOPPED_MESSAGE);
          const long = isLongReading(estimate);
          this.update({ working: { ...working, estimate, asking: long } });
          if (long && !(await this.askLongReading())) throw new DocumentError("stopped", STOPPED_MESSAGE);
        },
      });
      // A stop while the last model run finished: its answer is dropped and nothing is saved.
      if (handle.stopped) return;
      const measured = estimate as StructuringEstimate | null;
      const next = measured ? measuredSpeed(speed, measured.lines, modelTime.ms / 1000) : null;
      if (next && next !== speed) await writeStructuringSpeed(db, next).catch(() => undefined);
      const settings = await readSettings(db, info.os);
      const id = await saveCapture(db, [part], settings.defaultFormat, "document", file.name);
      this.deps.capturesChanged();
      const saved = await getCapture(db, id);
      if (!saved) throw new Error(NOT_SAVED_MESSAGE);
      this.endTicking();
      if (handle.stopped) return;
      this.update({ view: "done", working: null, entry: saved, format: settings.defaultFormat, version: "cleaned" });
      let shown = saved;
      if (this.cleaning.active.length > 0) {
        await this.cleaning.settled();
        if (handle.stopped) return;
        const cleaned = await this.cleaning.run(saved);
        if (!cleaned || handle.stopped) return;
        shown = cleaned;
        this.update({ entry: cleaned, version: "cleaned" });
      }
      await this.copy(shown, "cleaned", settings.defaultFormat);
    } catch (failure) {
      if (handle.stopped) return;
      this.endTicking();
      if (failure instanceof DocumentError && failure.code === "stopped") {
        this.update({ view: "idle", working: null });
        return;
      }
      if (!isDocumentError(failure)) this.deps.report(failure);
      this.update({ view: "error", working: null, error: documentFailure(failure) });
    } finally {
      if (this.reading === handle) this.reading = null;
    }
  }

  /** The answer to the long-reading question: go on structuring, or stop with nothing kept. */
  answerLong(goOn: boolean): void {
    const answer = this.answerLongReading;
    this.answerLongReading = null;
    if (!answer) return;
    const working = this.state.working;
    if (goOn && working) this.update({ working: { ...working, asking: false } });
    answer(goOn);
    if (!goOn) this.stop();
  }

  private askLongReading(): Promise<boolean> {
    return new Promise((resolve) => {
      this.answerLongReading = resolve;
    });
  }

  /** Stop, Escape while working, or "Read another document": back to idle with nothing kept. */
  stop(): void {
    this.stopReading();
    this.cleaning.stop();
    this.update({ view: "idle", working: null, entry: null, status: null });
  }

  back(): void {
    this.update({ view: "idle", error: null });
  }

  setFormat(format: FormatId): void {
    this.update({ format });
  }

  setVersion(version: PartsVersion): void {
    this.update({ version });
  }

  /** Copies the entry (by default the one shown, as shown); ignored while another copy runs. */
  async copy(entry = this.state.entry, version = this.state.version, format = this.state.format): Promise<void> {
    if (!entry || this.copying) return;
    this.copying = true;
    try {
      const result = await copyCaptures([entry], format, version, this.deps.clipboard);
      if (result.copied) {
        const lead = version === "cleaned" && entry.cleaned ? "Cleaned and copied" : "Copied";
        this.update({ status: { tone: "ok", text: `${lead} as ${outputFormat(format).messageLabel}` }, copies: this.state.copies + 1 });
      } else {
        this.update({ status: { tone: "err", text: result.message } });
      }
    } finally {
      this.copying = false;
    }
  }

  /** Cleans the shown entry again; `copyAfter` copies the cleaned version when it is done. */
  async clean(copyAfter: boolean): Promise<void> {
    const entry = this.state.entry;
    if (!entry || this.state.view !== "done") return;
    this.update({ status: null });
    const cleaned = await this.cleaning.run(entry);
    if (!cleaned || this.state.entry?.id !== entry.id) return;
    this.update({ entry: cleaned, version: "cleaned" });
    if (copyAfter && cleaned.cleaned) await this.copy(cleaned, "cleaned");
    else this.update({ status: { tone: "ok", text: cleaned.cleaned ? "Cleaned. Ready to copy" : "Showing the original" } });
  }

  /** After a failed clean: show and copy the original. */
  async copyOriginal(): Promise<void> {
    this.cleaning.clearError();
    this.update({ version: "original" });
    await this.copy(this.state.entry, "original");
  }

  async showInCaptures(): Promise<void> {
    const entry = this.state.entry;
    if (!entry) return;
    try {
      await this.deps.host.openMain(`timeline?select=${entry.id}`);
    } catch (failure) {
      this.update({ status: { tone: "err", text: errorText(failure) } });
    }
  }

  async setUp(): Promise<void> {
    try {
      await this.deps.host.openMain("welcome");
    } catch (failure) {
      this.deps.report(failure);
    }
    this.close();
  }

  close(): void {
    void this.deps.host.closeWindow("documents").catch(() => undefined);
  }

  dragEnter(): void {
    this.dragDepth++;
    if (!this.state.over) this.update({ over: true });
  }

  dragLeave(): void {
    this.dragDepth = Math.max(0, this.dragDepth - 1);
    if (this.dragDepth === 0 && this.state.over) this.update({ over: false });
  }

  /**
   * A drop reads the first file of the drop. A drop from another program can reach the
   * page without its file; the host kept it for this window, and says why when it cannot
   * hand it over (a folder, an address that is no local file, nothing dropped).
   */
  drop(files: readonly DocumentFile[]): void {
    this.dragDepth = 0;
    this.update({ over: false });
    const first = files[0];
    if (first) {
      void this.readFile(first);
      return;
    }
    if (this.state.view === "working") return;
    this.deps.droppedFile().then(
      (file) => void this.readFile(file),
      (failure) => {
        if (this.state.view !== "working") this.update({ view: "error", working: null, error: documentFailure(failure) });
      },
    );
  }

  private stopReading(): void {
    if (this.reading) this.reading.stopped = true;
    const answer = this.answerLongReading;
    this.answerLongReading = null;
    answer?.(false);
    this.reading = null;
    this.endTicking();
  }

  private startTicking(): void {
    this.endTicking();
    const began = this.deps.ticker.now();
    this.stopTicking = this.deps.ticker.every(() => {
      const working = this.state.working;
      const seconds = Math.floor((this.deps.ticker.now() - began) / 1000);
      if (working && working.seconds !== seconds) this.update({ working: { ...working, seconds } });
    }, 1000);
  }

  private endTicking(): void {
    this.stopTicking?.();
    this.stopTicking = null;
  }

  private update(change: Partial<DocumentsState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
