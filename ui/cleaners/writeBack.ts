// Writing cleaned passage texts back into a copy of the parts. Untouched parts and
// blocks are passed on as they are; the original parts are never changed.
import { boundingBox } from "../structuring/blockContent";
import { makePart } from "../structuring/counts";
import { normaliseText } from "../structuring/text";
import type { Block, BlockLine, Part } from "../shared/types";
import { tableRows, type LivePassage } from "./passages";

function rewritten(line: BlockLine, text: string): BlockLine {
  return { ...line, text: normaliseText(text), raw: text };
}

function applyToBlock(block: Block, changed: readonly LivePassage[]): Block {
  switch (block.type) {
    case "list":
    case "code": {
      const lines = [...block.lines];
      for (const passage of changed) {
        const index = passage.at.line ?? -1;
        if (lines[index]) lines[index] = rewritten(lines[index], passage.current);
      }
      return { ...block, lines };
    }
    case "table": {
      const rows = tableRows(block).map((row) => [...row]);
      for (const { at, current } of changed) {
        const row = rows[at.row ?? -1];
        const cell = row?.[at.col ?? -1];
        if (row && cell) row[at.col as number] = rewritten(cell, current);
      }
      // A table read as one cell per line has no rows to keep.
      return block.rows ? { ...block, lines: rows.flat(), rows } : { ...block, lines: rows.flat() };
    }
    default: {
      const first = block.lines[0];
      if (!first) return block;
      const { current } = changed[changed.length - 1];
      const line: BlockLine = { id: first.id, text: normaliseText(current), raw: current, box: boundingBox(block.lines) };
      return { ...block, lines: [line] };
    }
  }
}

/**
 * The parts with every passage whose current text differs from its text written back.
 * A changed heading, paragraph or caption becomes one line (the first line's id, the box
 * around all former lines); items, cells and code lines change in place. Changed parts
 * get their word, line and block counts again.
 */
export function applyPassageTexts(parts: readonly Part[], passages: readonly LivePassage[]): Part[] {
  const changes = new Map<number, Map<number, LivePassage[]>>();
  for (const passage of passages) {
    if (passage.current === passage.text) continue;
    const { part, block } = passage.at;
    const byBlock = changes.get(part) ?? new Map<number, LivePassage[]>();
    changes.set(part, byBlock);
    const list = byBlock.get(block);
    if (list) list.push(passage);
    else byBlock.set(block, [passage]);
  }
  return parts.map((part, partIndex) => {
    const byBlock = changes.get(partIndex);
    if (!byBlock) return part;
    const blocks = part.blocks.map((block, blockIndex) => {
      const changed = byBlock.get(blockIndex);
      return changed ? applyToBlock(block, changed) : block;
    });
    return makePart(blocks, part.meta);
  });
}
