// Records shared by structuring, rendering, cleaning and the captures store. The block
// tree defined here is what `tree_json` holds, so field order matters: objects are
// built in the order declared and serialised as they are.
import type { OcrBox, OcrLine, RecognitionResult } from "./hostTypes";

export type { OcrBox, OcrLine, RecognitionResult };

/** A line's rectangle as fractions (0..1) of the captured region, origin top left. */
export type Box = OcrBox;

/** A recognised line numbered by its position in the recognition result. */
export interface InputLine {
  id: number;
  text: string;
  box: Box;
  confidence: number | null;
}

/** The kinds of block, in the order every list of kinds uses. */
export const BLOCK_KINDS = ["heading", "paragraph", "list", "table", "code", "caption"] as const;
export type BlockKind = (typeof BLOCK_KINDS)[number];

export type HeadingLevel = 1 | 2 | 3;

export interface BlockLine {
  id: number;
  /** Normalised text: whitespace runs collapsed to one space, trimmed. */
  text: string;
  /** Text with trailing whitespace removed; code blocks render from it. */
  raw: string;
  box: Box;
}

export interface Block {
  type: BlockKind;
  lines: BlockLine[];
  level?: HeadingLevel;
  ordered?: boolean;
  /** Table cells, one line per cell; `lines` is these rows flattened. */
  rows?: BlockLine[][];
}

export interface DocumentSource {
  kind: "document";
  format: string;
  name: string;
  pages: number;
  ocrPages: number;
}

export interface PartMeta {
  wordCount: number;
  lineCount: number;
  blockCount: number;
  /** ISO 8601 in UTC with milliseconds, taken when structuring began. */
  capturedAt: string;
  os: string;
  modelId: string;
  modelVersion: string;
  source?: DocumentSource;
}

export interface Part {
  blocks: Block[];
  meta: PartMeta;
}

/** Output formats, in the order of the format tabs. */
export const FORMAT_IDS = ["plain", "rich", "markdown", "visual"] as const;
export type FormatId = (typeof FORMAT_IDS)[number];

/** Cleaners, in the order they are listed and applied. */
export const CLEANER_IDS = ["secrets", "personal", "company", "tone", "reword"] as const;
export type CleanerId = (typeof CLEANER_IDS)[number];

export interface CleanReport {
  cleaners: CleanerId[];
  /** Kind of hidden detail to the number of distinct placeholders used for it. */
  replaced: Record<string, number>;
  terms: number;
  rewritten: number;
  /** Share of words changed (0..1) by rewording; null when rewording did not run. */
  changed: number | null;
}

/** The cleaned version of an entry, stored as `clean_json`. */
export interface CleanRecord {
  cleaners: CleanerId[];
  parts: Part[];
  report: CleanReport;
  /** ISO 8601 in UTC, when cleaning finished. */
  at: string;
}

export type CaptureKind = "capture" | "session" | "document";

/** Which of an entry's versions a view or a copy uses. */
export type PartsVersion = "cleaned" | "original";

/** One timeline entry as read from the captures store. */
export interface CaptureEntry {
  id: number;
  createdAt: string;
  kind: CaptureKind;
  format: FormatId;
  wordCount: number;
  lineCount: number;
  blockCount: number;
  os: string;
  modelId: string;
  modelVersion: string;
  plainText: string;
  parts: Part[];
  pinned: boolean;
  sourceName: string | null;
  cleaned: CleanRecord | null;
}
