// The system clipboard, written through the host's shell: what copying is handed in the
// product.
import type { ClipboardWriter } from "../render/copyCaptures";
import { host } from "./commands";

export const hostClipboard: ClipboardWriter = {
  writeText: (text) => host.writeClipboardText(text),
  writeHtml: (html, text) => host.writeClipboardHtml(html, text),
};
