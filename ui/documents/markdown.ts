// Markdown to finished blocks: the file says what every heading, list, table and code
// block is, so none of it goes to the model.
import { Lexer, type Token, type Tokens } from "marked";
import type { Block } from "../shared/types";
import { SyntheticLines, type DocumentPage } from "./content";
import { decodeText } from "./decodeText";

const FRONT_MATTER = /^---\r?\n(?:[\s\S]*?\r?\n)?---(?:\r?\n|$)/;

const ENTITIES: Record<string, string> = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };

function decodeEntities(text: string): string {
  return text.replace(/&(?:amp|lt|gt|quot|#39);/g, (entity) => ENTITIES[entity]);
}

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

function tokenText(token: Token): string {
  switch (token.type) {
    case "text": {
      const text = token as Tokens.Text;
      return text.tokens && text.tokens.length > 0 ? inlineText(text.tokens) : decodeEntities(text.text);
    }
    case "escape":
      return (token as Tokens.Escape).text;
    case "codespan":
      return decodeEntities((token as Tokens.Codespan).text);
    case "br":
      return " ";
    case "image":
      return (token as Tokens.Image).text;
    case "link": {
      const link = token as Tokens.Link;
      const text = inlineText(link.tokens) || link.text;
      const href = link.href;
      const named = /^https?:\/\//.test(href) && href !== text && !text.includes(href);
      return named ? `${text} (${href})` : text;
    }
    case "html":
    case "checkbox":
      return "";
    default: {
      const nested = (token as Tokens.Generic).tokens;
      return nested ? inlineText(nested) : token.raw;
    }
  }
}

/** The text of inline tokens, white space collapsed. */
export function inlineText(tokens: readonly Token[] | undefined): string {
  if (!tokens) return "";
  return collapse(tokens.map(tokenText).join(""));
}

/** Visible text of an HTML block: comments dropped, tags as spaces. */
function htmlText(html: string): string {
  return decodeEntities(collapse(html.replace(/<!--[\s\S]*?-->/g, "").replace(/<[^>]*>/g, " ")));
}

interface ListEntry {
  text: string;
  depth: number;
}

function collectItems(list: Tokens.List, depth: number, into: ListEntry[]): void {
  for (const item of list.items) {
    const own = item.tokens.filter((token) => token.type !== "list");
    const text = own.map((token) => inlineText([token])).filter((part) => part !== "").join(" ");
    if (text !== "") into.push({ text, depth });
    for (const nested of item.tokens) if (nested.type === "list") collectItems(nested as Tokens.List, depth + 1, into);
  }
}

function walk(tokens: readonly Token[], lines: SyntheticLines, blocks: Block[]): void {
  for (const token of tokens) {
    switch (token.type) {
      case "heading": {
        const heading = token as Tokens.Heading;
        const level = Math.min(3, Math.max(1, heading.depth)) as 1 | 2 | 3;
        blocks.push(lines.block("heading", [inlineText(heading.tokens)], { level }));
        break;
      }
      case "paragraph": {
        const text = inlineText((token as Tokens.Paragraph).tokens);
        if (text !== "") blocks.push(lines.block("paragraph", [text]));
        break;
      }
      case "list": {
        const list = token as Tokens.List;
        const items: ListEntry[] = [];
        collectItems(list, 0, items);
        if (items.length > 0) {
          blocks.push({ type: "list", lines: items.map((item) => lines.line(item.text, item.depth)), ordered: list.ordered });
        }
        break;
      }
      case "table": {
        const table = token as Tokens.Table;
        const rows = [table.header, ...table.rows].map((row) => row.map((cell) => inlineText(cell.tokens)));
        blocks.push(lines.table(rows));
        break;
      }
      case "code":
        blocks.push(lines.block("code", (token as Tokens.Code).text.split("\n")));
        break;
      case "blockquote":
        walk((token as Tokens.Blockquote).tokens, lines, blocks);
        break;
      case "html": {
        const text = htmlText((token as Tokens.HTML).text);
        if (text !== "") blocks.push(lines.block("paragraph", [text]));
        break;
      }
      default:
        break;
    }
  }
}

export function readMarkdown(bytes: Uint8Array): DocumentPage[] {
  let text = decodeText(bytes);
  if (text.startsWith("\uFEFF")) text = text.slice(1);
  text = text.replace(FRONT_MATTER, "");
  const blocks: Block[] = [];
  walk(new Lexer({ gfm: true }).lex(text), new SyntheticLines(), blocks);
  return [{ label: "Document", segments: [{ kind: "blocks", blocks }] }];
}
