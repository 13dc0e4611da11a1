// HTML for the clipboard's rich-text target: bare elements only, so the pasting
// application applies its own styles to headings, lists and tables.
import type { Block } from "../shared/types";
import { blockText, codeText, listItems, padRows, tableCellTexts } from "../structuring/blockContent";
import { headingLevel } from "./headingLevel";

export function escapeHtml(text: string): string {
  // "&" first, so the entities written for the others are not escaped again.
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;").replaceAll('"', "&quot;");
}

const element = (tag: string, content: string): string => `<${tag}>${content}</${tag}>`;

function tableHtml(block: Block): string {
  const [header = [], ...body] = padRows(tableCellTexts(block));
  const row = (cells: readonly string[], cellTag: string): string =>
    element("tr", cells.map((cell) => element(cellTag, escapeHtml(cell))).join(""));
  return element("table", element("thead", row(header, "th")) + element("tbody", body.map((cells) => row(cells, "td")).join("")));
}

function htmlBlock(block: Block): string {
  switch (block.type) {
    case "heading":
      return element(`h${headingLevel(block)}`, escapeHtml(blockText(block)));
    case "list":
      return element(block.ordered ? "ol" : "ul", listItems(block).map((item) => element("li", escapeHtml(item))).join(""));
    case "table":
      return tableHtml(block);
    case "code":
      return element("pre", escapeHtml(codeText(block)));
    case "caption":
      return element("p", element("em", escapeHtml(blockText(block))));
    default:
      return element("p", escapeHtml(blockText(block)));
  }
}

export function renderHtml(blocks: readonly Block[]): string {
  return blocks.map(htmlBlock).join("\n");
}
