// The records the host's commands take and answer, shared by the bridge that sends them and
// the modules that work with what comes back (recognised lines, model requests, the model's
// status). Only types live here: talking to the host is the bridge's business.

export type OsWord = "linux" | "windows" | "macos";

/** The desktop session: in a Wayland one, the screen is pictured by the desktop portal and other programs' keys are out of reach. */
export type SessionWord = "x11" | "wayland";

export interface AppInfo {
  version: string;
  os: OsWord;
  /** Absent from hosts that know one kind of session only. */
  session?: SessionWord;
  /** True where the desktop binds the global shortcuts itself (its portal), asking in its own dialog. */
  shortcutsByDesktop?: boolean;
  /** The command that starts a capture in the running instance, e.g. "vellumkite capture". */
  captureCommand?: string;
  /** Where the host writes its log, for the user to find; absent when it keeps none. */
  logFile?: string;
}

/** "unknown": the desktop asks before reading the screen and has recorded no answer yet. */
export type ScreenPermission = "not_required" | "granted" | "denied" | "unknown";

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

/** The answer of `ocr_picture`: the lines read from a picture file, or why it cannot be opened. */
export type PictureReading =
  | { opened: true; width: number; height: number; lines: OcrLine[] }
  | { opened: false; reason: string };

/** One request to the on-device model: prompt, compact schema text and program arguments. */
export interface ModelRequest {
  prompt: string;
  schema: string;
  args: string[];
  /**
   * How many UTF-16 code units at the start of `prompt` are fixed text that many requests
   * share. The host keeps the model's state after them on disk and starts later requests
   * from it, so they never include captured, read or typed text.
   */
  prefixLength?: number;
  /**
   * The answer the caller expects, when it has a guess: the inference program checks its
   * tokens in batches against its own greedy choices instead of writing each one in turn.
   * The answer is the model's own either way; only at temperature 0 is a draft sent.
   */
  draft?: string;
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

interface ModelProgressCounts {
  /** Bytes of the file on disk so far, a resumed part included. */
  received: number;
  /** Always the model's full size. */
  total: number;
}

/**
 * The payload of `model-progress`, broadcast while the model downloads. A download that
 * does not end "ready" ends "failed", with the same message its request fails with, so
 * a window that did not start it learns of the end too.
 */
export type ModelProgress =
  | (ModelProgressCounts & { phase: "downloading" | "verifying" | "ready" })
  | (ModelProgressCounts & { phase: "failed"; error: string });
