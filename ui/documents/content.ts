// What reading a document produces before structuring: its kind, its pages and their
// segments (finished blocks, or positioned lines for the model), the errors a reader
// raises, and the line builders that give text from a file a geometry the structuring
// and rendering code can use.
import type { Block, BlockKind, BlockLine, Box, HeadingLevel, InputLine } from "../shared/types";

/** The kinds of document, in the order every list shown to the user uses. */
export const DOCUMENT_KINDS = [
  { id: "pdf", label: "PDF", extensions: ["pdf"] },
  { id: "docx", label: "Word", extensions: ["docx"] },
  { id: "pptx", label: "PowerPoint", extensions: ["pptx"] },
  { id: "md", label: "Markdown", extensions: ["md", "markdown"] },
  { id: "txt", label: "Plain text", extensions: ["txt", "text"] },
  { id: "rtf", label: "Rich text", extensions: ["rtf"] },
  { id: "image", label: "Picture", extensions: ["png", "jpg", "jpeg"] },
] as const;

export type DocumentKind = (typeof DOCUMENT_KINDS)[number]["id"];

/** The file chooser's accepted extensions, each with its dot, in the kinds' order. */
export const DOCUMENT_ACCEPT = DOCUMENT_KINDS.flatMap((kind) => kind.extensions.map((ext) => `.${ext}`)).join(",");

/** The largest file that is read at all. */
export const DOCUMENT_SIZE_LIMIT = 200 * 1024 * 1024;

export const DOCUMENT_ERROR_HEADLINES = {
  unsupported: "Can't read this kind of file",
  legacy_format: "This is an older Office file",
  too_large: "This file is too large",
  empty: "This file is empty",
  damaged: "This file couldn't be opened",
  encrypted: "This PDF is locked",
  no_text: "No text in this document",
  ocr_unavailable: "Text recognition isn't available",
  stopped: "Stopped",
  structure_failed: "Couldn't lay this out",
} as const;

export type DocumentErrorCode = keyof typeof DOCUMENT_ERROR_HEADLINES;

/** The headline for an error that is no document error. */
export const OTHER_DOCUMENT_ERROR_HEADLINE = "Couldn't read this document";

/** A refusal or failure of reading, told apart by its code. */
export class DocumentError extends Error {
  override readonly name = "DocumentError";
  readonly code: DocumentErrorCode;

  constructor(code: DocumentErrorCode, message: string) {
    super(message);
    this.code = code;
  }

  get headline(): string {
    return DOCUMENT_ERROR_HEADLINES[this.code];
  }
}

export function isDocumentError(error: unknown): error is DocumentError {
  return error instanceof DocumentError;
}

/** A recognition-style line, as the structuring core takes it. */
export type DocumentLine = InputLine;

export type DocumentSegment =
  | { kind: "blocks"; blocks: Block[] }
  | { kind: "lines"; lines: DocumentLine[]; source: "text" | "ocr" };

export interface DocumentPage {
  /** "Page 3", "Slide 2", or "Document" for the single page of the other kinds. */
  label: string;
  segments: DocumentSegment[];
}

export interface DocumentContent {
  kind: DocumentKind;
  name: string;
  pages: DocumentPage[];
  /** Pages read by text recognition. */
  ocrPages: number;
}

export interface DocumentProgress {
  phase: "reading" | "structuring";
  done: number;
  total: number;
  ocrPages: number;
}

/** A stop request that readers and the structuring loop test between steps. */
export interface StopSignal {
  readonly stopped: boolean;
}

export const STOPPED_MESSAGE = "Stopped. Nothing was copied.";

/** Throws the stop error when the signal says so. */
export function throwIfStopped(signal: StopSignal | undefined): void {
  if (signal?.stopped) throw new DocumentError("stopped", STOPPED_MESSAGE);
}

/** Middle value of the sorted list (mean of the two middle ones); 0 for an empty list. */
export function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const UNIT = 0.006;

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

/** Builds lines with a running id and a running vertical position for text from a file. */
export class SyntheticLines {
  private id = 0;
  private y = 0;

  line(text: string, level = 0): BlockLine {
    return this.place(text, text.trimEnd(), 0.02 + level * 4 * UNIT);
  }

  /** A line of code: its raw text keeps the indent, which also moves it right. */
  code(text: string): BlockLine {
    const indent = /^[ \t]*/.exec(text)?.[0] ?? "";
    let width = 0;
    for (const ch of indent) width += ch === "\t" ? 4 : 1;
    return this.place(text, text.trimEnd(), 0.02 + width * UNIT);
  }

  block(type: BlockKind, texts: readonly string[], extra: { level?: HeadingLevel; ordered?: boolean } = {}): Block {
    const block: Block = { type, lines: texts.map((text) => (type === "code" ? this.code(text) : this.line(text))) };
    if (extra.level !== undefined) block.level = extra.level;
    if (extra.ordered !== undefined) block.ordered = extra.ordered;
    return block;
  }

  /** A table: rows padded to the longest, one line per cell, row by row. */
  table(rows: readonly (readonly string[])[]): Block {
    const width = rows.reduce((most, row) => Math.max(most, row.length), 0);
    const cells = rows.map((row) => {
      const padded = [...row];
      while (padded.length < width) padded.push("");
      return padded.map((text) => this.line(text));
    });
    return { type: "table", lines: cells.flat(), rows: cells };
  }

  private place(text: string, raw: string, x: number): BlockLine {
    this.y += 0.001;
    const clean = collapse(text);
    const box: Box = { x, y: this.y, w: Math.max(1, clean.length) * UNIT, h: 0.01 };
    return { id: this.id++, text: clean, raw, box };
  }
}

export interface TextLayoutEntry {
  text: string;
  /** Indent in levels. */
  indent?: number;
  /** Font size relative to the body text; 1 when absent. */
  size?: number;
  gapBefore?: boolean;
}

/**
 * Positioned lines for text without layout. Heights follow the relative font sizes; y
 * counts line steps (two before a gap) and is normalised when the lines are chunked.
 */
export function layoutTextLines(entries: readonly TextLayoutEntry[]): DocumentLine[] {
  const sizes = entries.map((entry) => entry.size ?? 1);
  const middle = median(sizes) || 1;
  let position = 0;
  return entries.map((entry, index) => {
    position += entry.gapBefore ? 2 : 1;
    const size = entry.size ?? middle;
    return {
      id: index,
      text: entry.text,
      box: {
        x: 0.02 + (entry.indent ?? 0) * 0.02,
        y: position,
        w: Math.min(0.96, Math.max(1, entry.text.length) * UNIT),
        h: (0.012 * size) / middle,
      },
      confidence: null,
    };
  });
}
