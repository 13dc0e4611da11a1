// What the documents window needs from outside itself: the host's commands, the window's
// database, the model, the clipboard, the events and a clock. The screen uses the real
// ones; tests pass their own.
import { emitChange } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { openDatabase } from "../../bridge/hostDatabase";
import { readDocument, type PageRecogniser, type PictureRecogniser, type ReadDocumentOptions } from "../../documents";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Part } from "../../shared/types";
import type { Database } from "../../store/database";
import type { ModelRunner } from "../../structuring/modelRequest";
import type { Ticker } from "../overlay/modelClock";
import type { DocumentFile } from "./documentsController";
import { cleanWithHostModel, type CleanFunction } from "../shared/cleaningController";

export type DocumentsHost = Pick<typeof host, "appInfo" | "modelStatus" | "closeWindow" | "openMain">;

export interface DocumentsDeps {
  host: DocumentsHost;
  openDatabase: () => Promise<Database>;
  /** Reads and structures one file. */
  readDocument: (options: ReadDocumentOptions) => Promise<Part>;
  /** Runs structuring requests: the host's model program in the product. */
  runModel: ModelRunner;
  /** Reads PDF pages that are images of text: the host's `ocr_image`; none where there is no recogniser. */
  recognisePage: PageRecogniser | null;
  /** Reads picture files: the host's `ocr_picture`; none where there is no recogniser. */
  recognisePicture: PictureRecogniser | null;
  clean: CleanFunction;
  clipboard: ClipboardWriter;
  /** Tells every window that the timeline changed. */
  capturesChanged: () => void;
  /** Passes a failure nobody expected on to error reporting. */
  report: (reason: unknown) => void;
  /** The file dropped on this window, kept by the host for drops the view gave no file for. */
  droppedFile: () => Promise<DocumentFile>;
  /** Counts the seconds a reading has been working. */
  ticker: Ticker;
}

export const hostDocumentsDeps: DocumentsDeps = {
  host,
  openDatabase,
  readDocument,
  runModel: host.runLlama,
  recognisePage: host.ocrImage,
  recognisePicture: host.ocrPicture,
  clean: cleanWithHostModel,
  clipboard: hostClipboard,
  capturesChanged: () => emitChange("captures-changed"),
  report: reportError,
  droppedFile: host.takeDroppedFile,
  ticker: {
    now: () => performance.now(),
    every: (tick, periodMs) => {
      const handle = setInterval(tick, periodMs);
      return () => clearInterval(handle);
    },
  },
};
