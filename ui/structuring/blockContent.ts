// The texts a block stands for, as every renderer, counter and cleaner reads them.
import type { Block, BlockLine, Box } from "../shared/types";
import { listItemText } from "./listMarkers";
import { joinLines } from "./text";

/** Heading, paragraph and caption text: the block's lines joined hyphen-aware. */
export function blockText(block: Block): string {
  return joinLines(block.lines.map((line) => line.text));
}

/** One item per line, markers removed; items are never joined across lines. */
export function listItems(block: Block): string[] {
  return block.lines.map((line) => listItemText(line.text));
}

/** The block's cells; a block without rows is read as one cell per row so no line is lost. */
export function tableCellTexts(block: Block): string[][] {
  const rows = block.rows ?? block.lines.map((line) => [line]);
  return rows.map((row) => row.map((cell) => cell.text));
}

/** Pads every row with empty cells to the length of the longest row. */
export function padRows(rows: readonly (readonly string[])[]): string[][] {
  const width = rows.reduce((longest, row) => Math.max(longest, row.length), 0);
  return rows.map((row) => [...row, ...Array<string>(width - row.length).fill("")]);
}

/** Code keeps each line's raw text, indentation included. */
export function codeText(block: Block): string {
  return block.lines.map((line) => line.raw).join("\n");
}

/** Lines a block is counted and placed by: its cells when it has rows. */
export function blockCells(block: Block): BlockLine[] {
  return block.rows ? block.rows.flat() : block.lines;
}

/** The smallest box holding every line's box; all zeros for no lines. */
export function boundingBox(lines: readonly { box: Box }[]): Box {
  if (lines.length === 0) return { x: 0, y: 0, w: 0, h: 0 };
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const { box } of lines) {
    left = Math.min(left, box.x);
    top = Math.min(top, box.y);
    right = Math.max(right, box.x + box.w);
    bottom = Math.max(bottom, box.y + box.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}
