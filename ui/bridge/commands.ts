// One thin wrapper per host command; pages never build command names themselves.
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

export const host = {
  appInfo: () => invokeJson<AppInfo>("app_info"),
  screenPermission: () => invokeJson<ScreenPermission>("screen_permission"),
  openScreenSettings: () => invokeJson<null>("open_screen_settings"),
  openMain: (route: string) => invokeJson<null>("open_main", { route }),
  closeWindow: (label: string) => invokeJson<null>("close_window", { label }),
  runLlama: (request: LlamaRequest) => invokeJson<string>("run_llama", { ...request }),
  ocrImage: async (png: Uint8Array): Promise<OcrLine[]> =>
    (await (await invokeRaw("ocr_image", png, "image/png")).json()) as OcrLine[],
  writeClipboardText: (text: string) => invokeJson<null>("shell:clipboard_write_text", { text }),
  writeClipboardHtml: (html: string, text: string) =>
    invokeJson<null>("shell:clipboard_write_html", { html, text }),
  reportError: (message: string, stack: string | null) =>
    invokeJson<null>("report_error", { message, stack }),
};
