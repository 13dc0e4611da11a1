// Markdown: every character Markdown would read as syntax is escaped, so the text
// pastes back as the same text and only the block structure is markup.
import type { Block } from "../shared/types";
import { blockText, codeText, listItems, padRows, tableCellTexts } from "../structuring/blockContent";
import { headingLevel } from "./headingLevel";
import { listLines } from "./plain";

const SYNTAX = /[\\`*_[\]<>]/g;
const SYNTAX_IN_CELL = /[\\`*_[\]<>|]/g;

export function escapeMarkdown(text: string): string {
  return text.replace(SYNTAX, "\\$&");
}

export function escapeMarkdownCell(text: string): string {
  return text.replace(SYNTAX_IN_CELL, "\\$&");
}

// A paragraph that opens like a heading or a list item ("# tag", "- note", "1. Intro",
// or just "#") would change kind when pasted, and so would one that opens like a rule
// ("---") or a code fence ("~~~"). A backslash is only an escape before punctuation,
// so it goes before the "#", "-", "+" or "~", and between a number and its "." or ")"
// ("1\. Intro"); before a digit it would show up as a stray character.
const HEADING_OR_BULLET_START = /^( *)(#{1,6}(?=\s|$)|[-+](?=\s|$)|-(?=-)|~~~)/;
const NUMBERED_START = /^( *\d+)([.)])(?=\s|$)/;

// The same holds for a list item's text: after the list's own "- " or "1. ", an item
// reading "# x", "+ x" or "1234. x" would become a heading or a nested list inside it.
function guardBlockStart(escaped: string): string {
  return escaped.replace(HEADING_OR_BULLET_START, "$1\\$2").replace(NUMBERED_START, "$1\\$2");
}

function longestBacktickRun(text: string): number {
  let longest = 0;
  for (const run of text.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  return longest;
}

function codeFence(code: string): string {
  const fence = "`".repeat(Math.max(3, longestBacktickRun(code) + 1));
  return `${fence}\n${code}\n${fence}`;
}

function tableRows(block: Block): string {
  const [header = [], ...body] = padRows(tableCellTexts(block));
  const row = (cells: readonly string[]): string => `| ${cells.map(escapeMarkdownCell).join(" | ")} |`;
  const separator = `| ${header.map(() => "---").join(" | ")} |`;
  return [row(header), separator, ...body.map(row)].join("\n");
}

function markdownBlock(block: Block): string {
  switch (block.type) {
    case "heading":
      return `${"#".repeat(headingLevel(block))} ${escapeMarkdown(blockText(block))}`;
    case "list":
      return listLines(block, listItems(block).map((item) => guardBlockStart(escapeMarkdown(item)))).join("\n");
    case "table":
      return tableRows(block);
    case "code":
      return codeFence(codeText(block));
    case "caption":
      return `*${escapeMarkdown(blockText(block))}*`;
    default:
      return guardBlockStart(escapeMarkdown(blockText(block)));
  }
}

export function renderMarkdown(blocks: readonly Block[]): string {
  return blocks.map(markdownBlock).join("\n\n");
}
