// Plain text to positioned lines: no structure of its own, so the model finds it from the
// indents and the blank lines between paragraphs.
import { DocumentError, layoutTextLines, type DocumentPage, type TextLayoutEntry } from "./content";
import { decodeText } from "./decodeText";

export const NO_TEXT_IN_FILE = "This file has no text in it.";

export function readPlainText(bytes: Uint8Array): DocumentPage[] {
  const lines = decodeText(bytes).replace(/\r\n?/g, "\n").split("\n");
  const entries: TextLayoutEntry[] = [];
  let gap = false;
  for (const original of lines) {
    const line = original.replaceAll("\t", "    ");
    if (line.trim() === "") {
      if (entries.length > 0) gap = true;
      continue;
    }
    const leading = /^\s*/.exec(line)?.[0].length ?? 0;
    entries.push({ text: line.trimEnd(), indent: Math.floor(leading / 2), gapBefore: gap });
    gap = false;
  }
  if (entries.length === 0) throw new DocumentError("no_text", NO_TEXT_IN_FILE);
  return [{ label: "Document", segments: [{ kind: "lines", lines: layoutTextLines(entries), source: "text" }] }];
}
