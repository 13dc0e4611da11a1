// Small builders for tests: blocks and entries from plain texts, with made-up boxes.
import type { Block, BlockKind, BlockLine, Box, CaptureEntry, CleanRecord, Part } from "../shared/types";
import { makePart } from "./counts";
import { normaliseText, trimTrailingWhitespace } from "./text";

let nextId = 0;

export function line(text: string, box: Box = { x: 0, y: 0, w: text.length * 0.01, h: 0.03 }): BlockLine {
  return { id: nextId++, text: normaliseText(text), raw: trimTrailingWhitespace(text), box };
}

export function block(type: BlockKind, texts: readonly string[], extra: Partial<Block> = {}): Block {
  return { type, lines: texts.map((text) => line(text)), ...extra };
}

export function table(cells: readonly (readonly string[])[]): Block {
  const rows = cells.map((row) => row.map((text) => line(text)));
  return { type: "table", lines: rows.flat(), rows };
}

export function part(blocks: Block[]): Part {
  return makePart(blocks, {
    capturedAt: "2025-01-02T03:04:05.678Z",
    os: "linux",
    modelId: "qwen3-4b-instruct-2507",
    modelVersion: "q4_k_m-1",
  });
}

export function entry(parts: Part[], extra: Partial<CaptureEntry> = {}): CaptureEntry {
  return {
    id: 1,
    createdAt: "2025-01-02T03:04:05.678Z",
    kind: "capture",
    format: "plain",
    wordCount: 0,
    lineCount: 0,
    blockCount: 0,
    os: "linux",
    modelId: "qwen3-4b-instruct-2507",
    modelVersion: "q4_k_m-1",
    plainText: "",
    parts,
    pinned: false,
    sourceName: null,
    cleaned: null,
    ...extra,
  };
}

export function cleanRecord(parts: Part[]): CleanRecord {
  return {
    cleaners: ["secrets"],
    parts,
    report: { cleaners: ["secrets"], replaced: {}, terms: 0, rewritten: 0, changed: null },
    at: "2025-01-02T03:05:00.000Z",
  };
}
