// Word, line and block counts of parts; the captures store keeps these totals beside
// the plain rendering so the timeline can show and search them without re-reading trees.
import type { Block, Part } from "../shared/types";
import { renderParts } from "../render/renderParts";
import { blockCells, blockText, listItems } from "./blockContent";
import { countWords } from "./text";

function blockWords(block: Block): number {
  if (block.rows) return blockCells(block).reduce((sum, cell) => sum + countWords(cell.text), 0);
  if (block.type === "list") return listItems(block).reduce((sum, item) => sum + countWords(item), 0);
  // Joined text, so a word hyphenated across two lines counts once.
  return countWords(blockText(block));
}

export function countPartWords(blocks: readonly Block[]): number {
  return blocks.reduce((sum, block) => sum + blockWords(block), 0);
}

export function countPartLines(blocks: readonly Block[]): number {
  return blocks.reduce((sum, block) => sum + blockCells(block).length, 0);
}

export interface PartTotals {
  words: number;
  lines: number;
  blocks: number;
  /** Plain rendering of all parts, joined the way copies join them. */
  plain: string;
}

export function partTotals(parts: readonly Part[]): PartTotals {
  let words = 0;
  let lines = 0;
  let blocks = 0;
  for (const { meta } of parts) {
    words += meta.wordCount;
    lines += meta.lineCount;
    blocks += meta.blockCount;
  }
  return { words, lines, blocks, plain: renderParts(parts, "plain").text };
}
