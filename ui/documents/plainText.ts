// Plain text to positioned lines: no structure of its own, so the model finds it from the
// indents and the blank lines between paragraphs.
import { DocumentError, layoutTextLines, type DocumentPage, type TextLayoutEntry } from "./content";
import { decodeText } from "./decodeText";

export const NO_TEXT_IN_FILE = "This file has no text in it.";

/** Longest line kept whole: a longer one is cut at white space into lines of at most this. */
export const TEXT_MAX_LINE = 2000;

/** The line in pieces of at most TEXT_MAX_LINE characters, cut after the last white space that fits. */
function pieces(line: string): string[] {
  if (line.length <= TEXT_MAX_LINE) return [line];
  const out: string[] = [];
  let rest = line;
  while (rest.length > TEXT_MAX_LINE) {
    const space = rest.lastIndexOf(" ", TEXT_MAX_LINE);
    const cut = space > TEXT_MAX_LINE / 2 ? space + 1 : TEXT_MAX_LINE;
    out.push(rest.slice(0, cut));
    rest = rest.slice(cut);
  }
  if (rest.trim() !== "") out.push(rest);
  return out;
}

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
    const indent = Math.min(20, Math.floor(leading / 2));
    for (const piece of pieces(line.trimEnd())) {
      entries.push({ text: piece.trimEnd(), indent, gapBefore: gap });
      gap = false;
    }
  }
  if (entries.length === 0) throw new DocumentError("no_text", NO_TEXT_IN_FILE);
  return [{ label: "Document", segments: [{ kind: "lines", lines: layoutTextLines(entries), source: "text" }] }];
}
