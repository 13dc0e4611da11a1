// One thin wrapper per host command; pages never build command names themselves.
import type {
  AppInfo,
  CaptureMode,
  ModelProgress,
  ModelRequest,
  ModelStatus,
  OcrLine,
  PageRect,
  PictureReading,
  RecognitionResult,
  ScreenPermission,
  SelectionRequest,
  ShortcutConflict,
} from "../shared/hostTypes";
import { listen } from "./events";
import { invokeJson, invokeRaw } from "./transport";

let appInfoAnswer: Promise<AppInfo> | null = null;

/**
 * The host's version and system word cannot change while a page lives, so a page asks for
 * them once and every later caller shares that answer. A failed asking is not kept: the
 * next caller asks again.
 */
function appInfo(): Promise<AppInfo> {
  if (appInfoAnswer) return appInfoAnswer;
  const asking = invokeJson<AppInfo>("app_info");
  appInfoAnswer = asking;
  asking.catch(() => {
    if (appInfoAnswer === asking) appInfoAnswer = null;
  });
  return asking;
}

/** Drops the answers this page keeps, as for a page that starts afresh with another host. */
export function forgetHostAnswers(): void {
  appInfoAnswer = null;
}

/** A file dropped on the window: its name, its size on disk and its bytes. */
export interface DroppedFile {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface ReadJob {
  name: string;
  format: string;
  size: number;
  /** The reading may go ahead however long structuring is estimated to take (`--long`). */
  long: boolean;
}

export const host = {
  appInfo,
  screenPermission: () => invokeJson<ScreenPermission>("screen_permission"),
  openScreenSettings: () => invokeJson<null>("open_screen_settings"),
  openMain: (route: string) => invokeJson<null>("open_main", { route }),
  startCapture: (mode: CaptureMode) => invokeJson<null>("start_capture", { mode }),
  /** The frozen screenshot of the capture in progress, as PNG bytes. */
  getScreenshot: async (): Promise<Blob> => (await invokeRaw("get_screenshot")).blob(),
  captureSelection: (request: SelectionRequest) =>
    invokeJson<RecognitionResult>("capture_selection", { ...request }),
  closeOverlay: () => invokeJson<null>("close_overlay"),
  showPanel: (captureId: number, selection: PageRect) =>
    invokeJson<null>("show_panel", { captureId, selection: { x: selection.x, y: selection.y, w: selection.w, h: selection.h } }),
  setShortcuts: (capture: string, collect: string) =>
    invokeJson<ShortcutConflict[]>("set_shortcuts", { capture, collect }),
  pauseShortcuts: () => invokeJson<null>("pause_shortcuts"),
  modelStatus: () => invokeJson<ModelStatus>("model_status"),
  /** Downloads and verifies the model; `model-progress` events report the way there. */
  downloadModel: () => invokeJson<ModelStatus>("download_model"),
  openDocuments: () => invokeJson<null>("open_documents"),
  /** The document `vellumkite read` was given: its file name, the format asked for and its size. */
  readJob: () => invokeJson<ReadJob>("read_job"),
  /** The bytes of that document. */
  readJobFile: async (): Promise<Uint8Array> => new Uint8Array(await (await invokeRaw("read_job_file")).arrayBuffer()),
  /**
   * The file just dropped on this window from another program, which the view does not
   * always hand the page itself; the host names and sizes it in the answer's content type.
   * A file too large to read comes without its bytes: its size says so before any is read.
   */
  takeDroppedFile: async (): Promise<DroppedFile> => {
    const response = await invokeRaw("take_dropped_file");
    const type = response.headers.get("Content-Type") ?? "";
    const name = /name="([^"]*)"/.exec(type)?.[1];
    const bytes = await response.arrayBuffer();
    const size = Number(/;\s*size=(\d+)/.exec(type)?.[1] ?? bytes.byteLength);
    return { name: name ? decodeURIComponent(name) : "Dropped file", size, arrayBuffer: async () => bytes };
  },
  /** One line of progress on the command line's standard error. */
  readJobProgress: (text: string) => invokeJson<null>("read_job_progress", { text }),
  /** Ends the command-line reading: the text on standard output (ok) or standard error. */
  readJobFinish: (text: string, ok: boolean) => invokeJson<null>("read_job_finish", { text, ok }),
  /** Saves the feedback message with the version and system name; resolves with the file's path. */
  saveFeedback: (message: string) => invokeJson<string>("save_feedback", { message }),
  closeWindow: (label: string) => invokeJson<null>("close_window", { label }),
  /** Lets the window manager move this window with the pointer while the primary button is held. */
  startDragging: () => invokeJson<null>("shell:start_dragging"),
  /**
   * Runs one model request. `prefixLength`, when given, names the shared start of the prompt
   * whose model state the host keeps; left out, the host evaluates the whole prompt. `draft`,
   * when given, is the answer the caller expects, which the program checks instead of
   * writing every token one by one.
   */
  runLlama: ({ prompt, schema, args, prefixLength, draft }: ModelRequest) =>
    invokeJson<string>("run_llama", { prompt, schema, args, prefixLength, draft }),
  ocrImage: async (png: Uint8Array): Promise<OcrLine[]> =>
    (await (await invokeRaw("ocr_image", png, "image/png")).json()) as OcrLine[],
  /** Decodes a PNG or JPEG file upright and recognises it; a file that cannot be opened says why. */
  ocrPicture: async (bytes: Uint8Array): Promise<PictureReading> =>
    (await (await invokeRaw("ocr_picture", bytes, "application/octet-stream")).json()) as PictureReading,
  writeClipboardText: (text: string) => invokeJson<null>("shell:clipboard_write_text", { text }),
  writeClipboardHtml: (html: string, text: string) =>
    invokeJson<null>("shell:clipboard_write_html", { html, text }),
  reportError: (message: string, stack: string | null) =>
    invokeJson<null>("report_error", { message, stack }),
  /** Makes the system start Vellumkite when the user logs in. */
  autostartEnable: () => invokeJson<null>("shell:autostart_enable"),
  autostartDisable: () => invokeJson<null>("shell:autostart_disable"),
  /** Whether the system starts Vellumkite when the user logs in. */
  autostartIsEnabled: () => invokeJson<boolean>("shell:autostart_is_enabled"),
  /** Opens an http or https address in the default browser; the host refuses any other. */
  openUrl: (url: string) => invokeJson<null>("shell:open_url", { url }),
};

/** Listens to `model-progress` while a download runs; returns the function that stops listening. */
export function onModelProgress(listener: (progress: ModelProgress) => void): () => void {
  return listen<ModelProgress>("model-progress", listener);
}
