// One thin wrapper per host command; pages never build command names themselves.
import { listen } from "./events";
import { invokeJson, invokeRaw } from "./transport";

export type OsWord = "linux" | "windows" | "macos";

export interface AppInfo {
  version: string;
  os: OsWord;
}

export type ScreenPermission = "not_required" | "granted" | "denied";

export interface OcrBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface OcrLine {
  text: string;
  box: OcrBox;
  confidence: number | null;
}

export interface RecognitionResult {
  lines: OcrLine[];
  width: number;
  height: number;
}

export interface LlamaRequest {
  prompt: string;
  schema: string;
  args: string[];
}

export type CaptureMode = "single" | "collect" | "repeat";

/** A rectangle in the overlay page's pixels. */
export interface PageRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** What `capture_selection` is given: the rectangle and the page's inner width. */
export interface SelectionRequest extends PageRect {
  viewWidth: number;
}

/** A shortcut that could not be registered, with the reason the host was given. */
export interface ShortcutConflict {
  action: "capture" | "collect";
  accelerator: string;
  reason: string;
}

/** The reading model on disk; `state` is "ready" when it can be used. */
export interface ModelStatus {
  state: "missing" | "partial" | "ready";
  id: string;
  version: string;
  size: number;
  error: string | null;
}

/** The payload of `model-progress`, broadcast while the model downloads. */
export interface ModelProgress {
  /** Bytes of the file on disk so far, a resumed part included. */
  received: number;
  /** Always the model's full size. */
  total: number;
  phase: "downloading" | "verifying" | "ready";
}

export const host = {
  appInfo: () => invokeJson<AppInfo>("app_info"),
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
  /** Saves the feedback message with the version and system name; resolves with the file's path. */
  saveFeedback: (message: string) => invokeJson<string>("save_feedback", { message }),
  closeWindow: (label: string) => invokeJson<null>("close_window", { label }),
  /** Lets the window manager move this window with the pointer while the primary button is held. */
  startDragging: () => invokeJson<null>("shell:start_dragging"),
  runLlama: (request: LlamaRequest) => invokeJson<string>("run_llama", { ...request }),
  ocrImage: async (png: Uint8Array): Promise<OcrLine[]> =>
    (await (await invokeRaw("ocr_image", png, "image/png")).json()) as OcrLine[],
  writeClipboardText: (text: string) => invokeJson<null>("shell:clipboard_write_text", { text }),
  writeClipboardHtml: (html: string, text: string) =>
    invokeJson<null>("shell:clipboard_write_html", { html, text }),
  reportError: (message: string, stack: string | null) =>
    invokeJson<null>("report_error", { message, stack }),
};

/** Listens to `model-progress` while a download runs; returns the function that stops listening. */
export function onModelProgress(listener: (progress: ModelProgress) => void): () => void {
  return listen<ModelProgress>("model-progress", listener);
}
