// The hidden page behind `vellumkite read FILE`: reads the one document the host names
// with the documents window's own reading code, and hands back its rendering in the asked
// format, or the failure as the window would show it. Before the model starts it says how
// many requests and how long structuring will take, and refuses a reading estimated past
// ten minutes unless `--long` asked for it. Nothing is cleaned or saved but the measured
// model speed, which the next estimate uses.
import { host } from "../../bridge/commands";
import { openDatabase } from "../../bridge/hostDatabase";
import {
  DOCUMENT_SIZE_LIMIT,
  estimateStructuring,
  estimateText,
  isLongReading,
  LongReadingError,
  measuredSpeed,
  readDocument,
  timedRunner,
  tooLargeError,
  type StructuringEstimate,
  type DocumentProgress,
  type PageRecogniser,
  type PictureRecogniser,
  type ReadDocumentOptions,
} from "../../documents";
import { isFormatId } from "../../render/formats";
import { renderParts } from "../../render/renderParts";
import type { Part } from "../../shared/types";
import type { Database } from "../../store/database";
import { readStructuringSpeed, writeStructuringSpeed, type StructuringSpeed } from "../../store/settings";
import type { ModelRunner } from "../../structuring/modelRequest";
import { documentFailure, NO_MODEL_SENTENCE } from "../documents/documentsController";

export interface ReaderDeps {
  host: Pick<typeof host, "readJob" | "readJobFile" | "readJobProgress" | "readJobFinish" | "appInfo" | "modelStatus">;
  readDocument: (options: ReadDocumentOptions) => Promise<Part>;
  runModel: ModelRunner;
  /** Reads PDF pages that are images of text: the host's `ocr_image`; none where there is no recogniser. */
  recognisePage: PageRecogniser | null;
  /** Reads picture files: the host's `ocr_picture`; none where there is no recogniser. */
  recognisePicture: PictureRecogniser | null;
  /** Milliseconds since some fixed moment, for the elapsed time on progress lines. */
  now: () => number;
  /** Where the measured model speed is kept between readings. */
  openDatabase: () => Promise<Database>;
}

export const hostReaderDeps: ReaderDeps = {
  host,
  readDocument,
  runModel: host.runLlama,
  recognisePage: host.ocrImage,
  recognisePicture: host.ocrPicture,
  now: () => Date.now(),
  openDatabase,
};

/** The one line that says how long structuring will take. */
export function estimateLine(estimate: StructuringEstimate): string {
  return `Estimate: ${estimateText(estimate)}`;
}

function elapsed(ms: number): string {
  const seconds = Math.floor(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** One line of progress for standard error. */
export function progressLine(progress: DocumentProgress, elapsedMs: number): string {
  const time = ` (${elapsed(elapsedMs)})`;
  if (progress.phase === "reading") return `Reading page ${progress.done} of ${progress.total}${time}`;
  if (progress.total === 0) return `Taken from the file${time}`;
  return `Finding headings, lists and tables: part ${Math.min(progress.done + 1, progress.total)} of ${progress.total}${progress.done === progress.total ? " done" : ""}${time}`;
}

export async function runReader(deps: ReaderDeps = hostReaderDeps): Promise<void> {
  const began = deps.now();
  let text: string;
  let ok = false;
  try {
    const job = await deps.host.readJob();
    const [info, model] = await Promise.all([deps.host.appInfo(), deps.host.modelStatus()]);
    if (model.state !== "ready") {
      text = NO_MODEL_SENTENCE;
    } else {
      if (job.size > DOCUMENT_SIZE_LIMIT) throw tooLargeError(job.size);
      // Without the database the estimate takes the cautious figure; the reading goes on.
      const db = await deps.openDatabase().catch(() => null);
      const speed: StructuringSpeed | null = db ? await readStructuringSpeed(db).catch(() => null) : null;
      const bytes = await deps.host.readJobFile();
      const modelTime = { ms: 0 };
      let estimate: StructuringEstimate | null = null;
      const part = await deps.readDocument({
        name: job.name,
        bytes,
        os: info.os,
        model: { id: model.id, version: model.version },
        run: timedRunner(deps.runModel, deps.now, modelTime),
        recognisePage: deps.recognisePage ?? undefined,
        recognisePicture: deps.recognisePicture ?? undefined,
        onProgress: (progress) => void deps.host.readJobProgress(progressLine(progress, deps.now() - began)).catch(() => undefined),
        beforeStructuring: async (content) => {
          estimate = estimateStructuring(content, speed);
          await deps.host.readJobProgress(estimateLine(estimate)).catch(() => undefined);
          if (isLongReading(estimate) && !job.long) throw new LongReadingError(estimate);
        },
      });
      const measured = estimate as StructuringEstimate | null;
      const next = measured ? measuredSpeed(speed, measured.lines, modelTime.ms / 1000) : null;
      if (db && next && next !== speed) await writeStructuringSpeed(db, next).catch(() => undefined);
      const format = isFormatId(job.format) ? job.format : "plain";
      const rendered = renderParts([part], format);
      text = format === "rich" ? (rendered.html ?? "") : rendered.text;
      ok = true;
    }
  } catch (failure) {
    if (failure instanceof LongReadingError) {
      text = failure.message;
    } else {
      const { headline, sentence } = documentFailure(failure);
      text = `${headline}\n${sentence}`;
    }
  }
  await deps.host.readJobFinish(text, ok);
}
