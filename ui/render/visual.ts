// A monospaced layout that puts every line where it sat on screen: the indent comes
// from the line's box, measured in the part's typical character width, so columns and
// nesting survive without knowing anything about the text.
import type { Block, BlockLine, Box } from "../shared/types";
import { blockCells, padRows, tableCellTexts } from "../structuring/blockContent";
import { drawTable, LAYOUT_WIDTH } from "./drawTable";
import { wrapWords } from "./wrapWords";

const FALLBACK_CHARACTER_WIDTH = 0.01;

interface Grid {
  left: number;
  characterWidth: number;
}

function median(sorted: readonly number[]): number {
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function measureGrid(lines: readonly BlockLine[]): Grid {
  const ratios = lines
    .filter((line) => line.text.length > 0)
    .map((line) => line.box.w / line.text.length)
    .sort((a, b) => a - b);
  const typical = ratios.length > 0 ? median(ratios) : 0;
  // A zero or unusable width would put every line at an infinite indent.
  const characterWidth = typical > 0 && Number.isFinite(typical) ? typical : FALLBACK_CHARACTER_WIDTH;
  const left = lines.length > 0 ? lines.reduce((least, line) => Math.min(least, line.box.x), Infinity) : 0;
  return { left, characterWidth };
}

// Spaces and tabs at a line end carry nothing and would only get in the way when pasted.
function trimLineEnd(line: string): string {
  let end = line.length;
  while (end > 0 && (line[end - 1] === " " || line[end - 1] === "\t")) end--;
  return end === line.length ? line : line.slice(0, end);
}

function placeText(text: string, box: Box, grid: Grid): string[] {
  const indent = Math.max(0, Math.round((box.x - grid.left) / grid.characterWidth));
  return wrapWords(text, LAYOUT_WIDTH).map((piece) => {
    // Far-right lines are pulled back so that nothing passes the layout's width.
    const fitted = indent + piece.length > LAYOUT_WIDTH ? Math.max(0, LAYOUT_WIDTH - piece.length) : indent;
    return trimLineEnd(" ".repeat(fitted) + piece);
  });
}

function visualBlock(block: Block, grid: Grid): string {
  if (block.type === "table") return drawTable(padRows(tableCellTexts(block)));
  // Code is placed by its box, not by its leading spaces, so indentation matches the screen.
  const text = (line: BlockLine): string => (block.type === "code" ? line.raw.trim() : line.text);
  return block.lines.flatMap((line) => placeText(text(line), line.box, grid)).join("\n");
}

export function renderVisual(blocks: readonly Block[]): string {
  const grid = measureGrid(blocks.flatMap(blockCells));
  // Table lines end in a border, so only placed lines need their ends trimmed.
  return blocks.map((block) => visualBlock(block, grid)).join("\n\n");
}
