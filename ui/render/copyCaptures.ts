// Copying entries to the clipboard the caller hands in. The result is a record, never an
// exception: the callers show the message or keep it for the result panel.
import { errorText } from "../shared/errorText";
import type { CaptureEntry, FormatId, PartsVersion } from "../shared/types";
import { partsOf } from "./entryViews";
import { renderParts } from "./renderParts";

/** The system clipboard as copying needs it; either write may reject with a message. */
export interface ClipboardWriter {
  writeText(text: string): Promise<unknown>;
  /** Offers HTML with a plain-text alternative for applications that cannot take HTML. */
  writeHtml(html: string, text: string): Promise<unknown>;
}

export type CopyResult =
  | { copied: true; format: FormatId; words: number }
  | { copied: false; reason: "clipboard"; message: string };

type CopiedEntry = Pick<CaptureEntry, "parts" | "cleaned">;

export async function copyCaptures(
  entries: readonly CopiedEntry[],
  format: FormatId,
  version: PartsVersion,
  clipboard: ClipboardWriter,
): Promise<CopyResult> {
  const parts = entries.flatMap((entry) => partsOf(entry, version));
  const rendered = renderParts(parts, format);
  try {
    if (rendered.html !== undefined) await clipboard.writeHtml(rendered.html, rendered.text);
    else await clipboard.writeText(rendered.text);
  } catch (error) {
    return { copied: false, reason: "clipboard", message: `The clipboard refused the copy: ${errorText(error)}` };
  }
  const words = parts.reduce((sum, part) => sum + part.meta.wordCount, 0);
  return { copied: true, format, words };
}
