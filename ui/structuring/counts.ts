// Word, line and block counts of parts, and the one way a part record is made: every
// producer (structuring, cleaning, documents, test builders) gets the same counts, so
// the timeline's totals never depend on who built the part.
import type { Block, Part, PartMeta } from "../shared/types";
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

/** Where a part came from: its metadata without the counts, which are always recomputed. */
export type PartOrigin = Omit<PartMeta, "wordCount" | "lineCount" | "blockCount">;

/**
 * A part of these blocks with counts taken from them. `origin` may be an earlier part's
 * metadata: its counts are replaced and everything else is kept. The counts come first,
 * as `tree_json` has always stored them.
 */
export function makePart(blocks: Block[], origin: PartOrigin): Part {
  const meta: PartMeta = { wordCount: 0, lineCount: 0, blockCount: 0, ...origin };
  meta.wordCount = countPartWords(blocks);
  meta.lineCount = countPartLines(blocks);
  meta.blockCount = blocks.length;
  return { blocks, meta };
}
