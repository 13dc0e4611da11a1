// Mending what chunking cut: blocks split across a chunk boundary, and list items the
// model took as two because the text wrapped.
import type { Block, BlockLine } from "../shared/types";
import { blockText } from "../structuring/blockContent";

const CLOSING = new Set([".", "!", "?", ":", ";", "…", '"', "'", "”", "’", ")", "]"]);

function endsClosed(text: string): boolean {
  return CLOSING.has(text.trimEnd().slice(-1));
}

function flatten(rows: BlockLine[][]): BlockLine[] {
  return rows.flat();
}

function widest(rows: readonly BlockLine[][]): number {
  return rows.reduce((most, row) => Math.max(most, row.length), 0);
}

function rowKey(row: readonly BlockLine[]): string {
  return row.map((cell) => cell.text).join("\t");
}

/** The two blocks as one when a chunk boundary cut one block in two; null otherwise. */
export function mergeAcrossChunks(a: Block, b: Block): Block | null {
  if (a.type === "paragraph" && b.type === "paragraph") {
    if (endsClosed(blockText(a)) || !/^[\p{Ll}\d]/u.test(blockText(b))) return null;
    return { ...a, lines: [...a.lines, ...b.lines] };
  }
  if (a.type === "list" && b.type === "list" && (a.ordered ?? false) === (b.ordered ?? false)) {
    return { ...a, lines: [...a.lines, ...b.lines] };
  }
  if (a.type === "code" && b.type === "code") return { ...a, lines: [...a.lines, ...b.lines] };
  if (a.type === "table" && b.type === "table" && a.rows && b.rows) {
    if (widest(a.rows) !== widest(b.rows)) return null;
    const repeated = a.rows.length > 0 && b.rows.length > 0 && rowKey(a.rows[0]) === rowKey(b.rows[0]);
    const rows = [...a.rows, ...(repeated ? b.rows.slice(1) : b.rows)];
    return { ...a, lines: flatten(rows), rows };
  }
  return null;
}

function right(line: BlockLine): number {
  return line.box.x + line.box.w;
}

/** A list whose wrapped items were read as separate items gets them joined again. */
export function joinWrappedListItems(block: Block): Block {
  if (block.type !== "list" || block.lines.length < 2) return block;
  const edge = Math.max(...block.lines.map(right));
  const left = Math.min(...block.lines.map((line) => line.box.x));
  const reach = edge - (edge - left) * 0.15;
  const lines = [...block.lines];
  let i = 0;
  while (i < lines.length - 1) {
    const item = lines[i];
    const next = lines[i + 1];
    const wraps = right(item) >= reach && item.text.length >= 30 && !endsClosed(item.text) && /^\p{Ll}/u.test(next.text);
    if (!wraps) {
      i++;
      continue;
    }
    const x = Math.min(item.box.x, next.box.x);
    lines.splice(i, 2, {
      id: item.id,
      text: `${item.text} ${next.text}`,
      raw: `${item.raw} ${next.raw}`,
      box: { x, y: item.box.y, w: Math.max(right(item), right(next)) - x, h: next.box.y + next.box.h - item.box.y },
    });
  }
  return { ...block, lines };
}
