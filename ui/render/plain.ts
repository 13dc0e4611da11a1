// Plain text: what pastes anywhere, and what the timeline stores and searches.
import type { Block } from "../shared/types";
import { blockText, codeText, listItems, padRows, tableCellTexts } from "../structuring/blockContent";

export function listLines(block: Block, items: readonly string[]): string[] {
  return items.map((item, index) => (block.ordered ? `${index + 1}. ${item}` : `- ${item}`));
}

function plainBlock(block: Block): string {
  switch (block.type) {
    case "list":
      return listLines(block, listItems(block)).join("\n");
    case "table":
      return padRows(tableCellTexts(block))
        .map((row) => row.join("\t"))
        .join("\n");
    case "code":
      return codeText(block);
    default:
      return blockText(block);
  }
}

export function renderPlain(blocks: readonly Block[]): string {
  return blocks.map(plainBlock).join("\n\n");
}
