// Markdown to finished blocks: the file says what every heading, list, table and code
// block is, so none of it goes to the model.
import { Lexer, type Token, type Tokens } from "marked";
import type { Block } from "../shared/types";
import { DocumentError, SyntheticLines, type DocumentPage } from "./content";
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
      case "code": {
        const code = (token as Tokens.Code).text;
        // A fence with nothing in it ("```a" alone) shows no text.
        if (code.trim() !== "") blocks.push(lines.block("code", code.split("\n")));
        break;
      }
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

/**
 * A rule anchored at the start of the text, matched only there. JavaScriptCore's regular
 * expressions try every later position too when an anchored pattern has a counted group
 * (`(?:-[ \t]*){3,}` in the rule for rules): each attempt then costs the length of the
 * text left, and a long file costs its length squared. The sticky flag keeps the engine at
 * the start; `exec` puts it back there before each match, as the lexer expects.
 */
class AnchoredRule extends RegExp {
  constructor(pattern: RegExp | string, flags?: string) {
    const source = typeof pattern === "string" ? pattern : pattern.source;
    const own = flags ?? (typeof pattern === "string" ? "" : pattern.flags);
    super(source, own.includes("y") ? own : `${own}y`);
  }

  override exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

function anchored(rule: RegExp): RegExp {
  const plain = !rule.global && !rule.multiline && !rule.sticky;
  return plain && rule.source.startsWith("^") ? new AnchoredRule(rule) : rule;
}

type RuleTable = Record<string, unknown>;

/** The table with every anchored rule, and every rule a function makes, matched only at the start. */
function anchoredTable(table: RuleTable): RuleTable {
  const out: RuleTable = {};
  for (const [name, rule] of Object.entries(table)) {
    if (rule instanceof RegExp) {
      out[name] = anchored(rule);
    } else if (typeof rule === "function") {
      const made = new Map<string, unknown>();
      const make = rule as (...args: unknown[]) => unknown;
      out[name] = (...args: unknown[]) => {
        const key = JSON.stringify(args);
        if (!made.has(key)) {
          const result = make(...args);
          made.set(key, result instanceof RegExp ? anchored(result) : result);
        }
        return made.get(key);
      };
    } else {
      out[name] = rule;
    }
  }
  return out;
}

interface LexerRules {
  other: RuleTable;
  block: RuleTable;
  inline: RuleTable;
}

let anchoredRules: LexerRules | null = null;

/** A GitHub-flavoured lexer whose rules stay at the start of the text they are given. */
function markdownLexer(): Lexer {
  const lexer = new Lexer({ gfm: true });
  const tokenizer = lexer.options.tokenizer as unknown as { rules: LexerRules };
  const rules = tokenizer.rules;
  anchoredRules ??= { other: anchoredTable(rules.other), block: anchoredTable(rules.block), inline: anchoredTable(rules.inline) };
  tokenizer.rules = anchoredRules;
  return lexer;
}

/** Deepest nesting of quotes, and of list items by their indent, that a page can show. */
export const MARKDOWN_MAX_QUOTES = 64;
export const MARKDOWN_MAX_INDENT = 256;
/** Longest run of lines without a blank one that is lexed as it is. */
export const MARKDOWN_MAX_RUN = 2000;

export const TOO_DEEP_MARKDOWN =
  "This file looks damaged: its quotes or lists are nested more deeply than a document can show.";

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;
const QUOTE_MARKERS = /^(?: {0,3}>[ \t]?)+/;
const LIST_ITEM = /^([ \t]*)(?:[*+-]|\d{1,9}[.)])(?:[ \t]|$)/;
const TABLE_DELIMITER = /^ {0,3}\|?(?: *:?-+:? *\|)+ *:?-*:? *\|? *$/;

function indentWidth(indent: string): number {
  let width = 0;
  for (const ch of indent) width += ch === "\t" ? 4 : 1;
  return width;
}

/**
 * The text as the lexer is given it. Nesting deeper than a page can show is refused before
 * the lexer, which recurses once per level, can run out of stack. A run of more lines than
 * a real paragraph or table has, with no blank line, is broken by one every so many lines
 * (a table's header and delimiter rows repeated after it), because one match over such a
 * run outgrows what the engine's regular expressions can hold and each retry costs the
 * whole run again. Fenced code is left as it is: its rule has no such limit.
 */
export function boundMarkdown(text: string): string {
  const out: string[] = [];
  let fence: string | null = null;
  let run = 0;
  let table: string[] | null = null;
  let previous = "";
  for (let start = 0; start <= text.length; ) {
    const end = text.indexOf("\n", start);
    const stop = end < 0 ? text.length : end;
    const line = text.slice(start, stop);
    start = stop + 1;
    const opening = FENCE.exec(line)?.[1];
    if (fence !== null) {
      const closing = FENCE_CLOSE.exec(line)?.[1];
      if (closing && closing[0] === fence[0] && closing.length >= fence.length) fence = null;
      out.push(line);
      if (end < 0) break;
      continue;
    }
    if (opening) fence = opening;
    const quotes = QUOTE_MARKERS.exec(line)?.[0] ?? "";
    if ((quotes.match(/>/g)?.length ?? 0) > MARKDOWN_MAX_QUOTES) throw new DocumentError("damaged", TOO_DEEP_MARKDOWN);
    const item = LIST_ITEM.exec(line.slice(quotes.length));
    if (item && indentWidth(item[1]) > MARKDOWN_MAX_INDENT) throw new DocumentError("damaged", TOO_DEEP_MARKDOWN);
    if (line.trim() === "") {
      run = 0;
      table = null;
    } else {
      if (run === 1 && TABLE_DELIMITER.test(line) && previous.includes("|")) table = [previous, line];
      if (run >= MARKDOWN_MAX_RUN && fence === null) {
        out.push("");
        if (table) out.push(...table);
        run = table ? 2 : 0;
      }
      run++;
    }
    previous = line;
    out.push(line);
    if (end < 0) break;
  }
  return out.join("\n");
}

export function readMarkdown(bytes: Uint8Array): DocumentPage[] {
  let text = decodeText(bytes);
  if (text.startsWith("\uFEFF")) text = text.slice(1);
  text = boundMarkdown(text.replace(FRONT_MATTER, ""));
  const blocks: Block[] = [];
  walk(markdownLexer().lex(text), new SyntheticLines(), blocks);
  return [{ label: "Document", segments: [{ kind: "blocks", blocks }] }];
}
