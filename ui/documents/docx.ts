// The Word reader: takes headings, lists, code, captions and tables straight from a .docx
// file's styles, numbering and table markup, so its blocks need no model run. The whole
// document becomes one page of finished blocks.
import type { Block, BlockLine, HeadingLevel } from "../shared/types";
import { DocumentError, SyntheticLines, type DocumentPage } from "./content";
import { attr, child, childVal, children, descendant, descendants, forEachChildSlice, localName, parseXml, textOf, type XmlElement } from "./xml";
import { unpackEntries } from "./zip";

const DOCUMENT_PART = "word/document.xml";
const STYLES_PART = "word/styles.xml";
const NUMBERING_PART = "word/numbering.xml";

const MONOSPACE = /courier|consolas|menlo|monaco|mono|source code|fira code|lucida console|inconsolata/i;
const CODE_STYLE = /code|preformatted|source|verbatim/i;

export interface WordStyle {
  name: string;
  basedOn: string | null;
  outline: number | null;
  numId: string | null;
  mono: boolean;
}

export interface WordParagraph {
  text: string;
  /** The paragraph's own style first, then the styles it is based on. */
  style: WordStyle[];
  outline: number | null;
  list: { numId: string; level: number } | null;
  mono: boolean;
  /** Paragraphs of text boxes anchored in this one. */
  boxes: WordParagraph[];
}

function numberOrNull(value: string | null): number | null {
  if (value === null || value.trim() === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

function isMonospaceFont(name: string | null): boolean {
  return name !== null && MONOSPACE.test(name);
}

function readStyles(root: XmlElement | null): Map<string, WordStyle> {
  const styles = new Map<string, WordStyle>();
  if (!root) return styles;
  for (const style of descendants(root, "style")) {
    const id = attr(style, "styleId");
    if (id === null) continue;
    const pPr = child(style, "pPr");
    const rPr = child(style, "rPr");
    const numId = pPr ? descendant(pPr, "numId") : null;
    const fonts = rPr ? descendant(rPr, "rFonts") : descendant(style, "rFonts");
    styles.set(id, {
      name: childVal(style, "name") ?? id,
      basedOn: childVal(style, "basedOn"),
      outline: numberOrNull(childVal(pPr, "outlineLvl")),
      numId: attr(numId, "val"),
      mono: isMonospaceFont(attr(fonts, "ascii")),
    });
  }
  return styles;
}

/** For each list (`numId`), whether a level is ordered. */
type Numbering = (numId: string, level: number) => boolean;

function readNumbering(root: XmlElement | null): Numbering {
  const abstract = new Map<string, Map<number, string>>();
  const nums = new Map<string, string>();
  if (root) {
    for (const definition of descendants(root, "abstractNum")) {
      const levels = new Map<number, string>();
      for (const lvl of children(definition, "lvl")) {
        levels.set(numberOrNull(attr(lvl, "ilvl")) ?? 0, childVal(lvl, "numFmt") ?? "bullet");
      }
      const id = attr(definition, "abstractNumId");
      if (id !== null) abstract.set(id, levels);
    }
    for (const num of descendants(root, "num")) {
      const id = attr(num, "numId");
      const abstractId = childVal(num, "abstractNumId");
      if (id !== null && abstractId !== null) nums.set(id, abstractId);
    }
  }
  return (numId, level) => {
    const abstractId = nums.get(numId);
    const format = abstractId === undefined ? undefined : abstract.get(abstractId)?.get(level);
    return format !== undefined && format !== "bullet" && format !== "none";
  };
}

const SKIPPED = new Set([
  "del",
  "instrText",
  "delText",
  "Fallback",
  "pPr",
  "rPr",
  "footnoteReference",
  "endnoteReference",
]);

function styleChain(styles: Map<string, WordStyle>, first: string | null): WordStyle[] {
  const chain: WordStyle[] = [];
  let id = first;
  while (id !== null && chain.length < 10) {
    const style = styles.get(id);
    if (!style) break;
    chain.push(style);
    id = style.basedOn;
  }
  return chain;
}

function readParagraph(p: XmlElement, styles: Map<string, WordStyle>): WordParagraph {
  let text = "";
  let runs = 0;
  let monoRuns = 0;
  const boxes: WordParagraph[] = [];
  const walk = (element: XmlElement): void => {
    for (const node of children(element)) {
      const name = localName(node);
      if (SKIPPED.has(name)) continue;
      switch (name) {
        case "t":
          text += textOf(node);
          break;
        case "tab":
          text += "\t";
          break;
        case "br":
        case "cr":
          text += "\n";
          break;
        case "noBreakHyphen":
          text += "-";
          break;
        case "sym":
          break;
        case "txbxContent":
          for (const inner of children(node, "p")) boxes.push(readParagraph(inner, styles));
          break;
        case "r": {
          runs++;
          const rPr = child(node, "rPr");
          const fonts = (rPr ? descendant(rPr, "rFonts") : null) ?? descendant(node, "rFonts");
          if (isMonospaceFont(attr(fonts, "ascii"))) monoRuns++;
          walk(node);
          break;
        }
        default:
          walk(node);
      }
    }
  };
  walk(p);

  const pPr = child(p, "pPr");
  const chain = pPr ? styleChain(styles, childVal(pPr, "pStyle")) : [];
  const ownOutline = numberOrNull(childVal(pPr, "outlineLvl"));
  const outline = ownOutline ?? chain.find((style) => style.outline !== null)?.outline ?? null;

  let list: WordParagraph["list"] = null;
  const numPr = pPr ? child(pPr, "numPr") : null;
  const ownNumId = childVal(numPr, "numId");
  if (ownNumId !== null) {
    list = { numId: ownNumId, level: numberOrNull(childVal(numPr, "ilvl")) ?? 0 };
  } else {
    const styled = chain.find((style) => style.numId !== null);
    if (styled?.numId) list = { numId: styled.numId, level: 0 };
  }
  if (list?.numId === "0") list = null;

  const mono =
    chain.some((style) => style.mono || CODE_STYLE.test(style.name)) || (runs > 0 && monoRuns === runs);
  return { text, style: chain, outline, list, mono, boxes };
}

function headingLevel(paragraph: WordParagraph): HeadingLevel | null {
  const name = paragraph.style[0]?.name.trim() ?? "";
  if (/^title$/i.test(name)) return 1;
  if (/^subtitle$/i.test(name)) return 2;
  const numbered = /^heading\s*(\d)$/i.exec(name);
  if (numbered) return Math.max(1, Math.min(3, Number(numbered[1]))) as HeadingLevel;
  if (paragraph.outline !== null && paragraph.outline >= 0 && paragraph.outline < 9) {
    return Math.min(3, paragraph.outline + 1) as HeadingLevel;
  }
  return null;
}

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

function paragraphText(p: XmlElement, styles: Map<string, WordStyle>): string {
  return readParagraph(p, styles).text;
}

const CONTAINERS = new Set(["customXml", "smartTag", "ins"]);

/**
 * The element children, with content controls (`sdt`, whose content is its `sdtContent`),
 * custom XML, smart tags and insertions opened in place: they wrap paragraphs, tables,
 * rows and cells alike, and their content belongs where they stand.
 */
export function contentChildren(parent: XmlElement): XmlElement[] {
  const out: XmlElement[] = [];
  const walk = (element: XmlElement): void => {
    for (const node of children(element)) {
      const name = localName(node);
      if (name === "sdt") {
        const content = child(node, "sdtContent");
        if (content) walk(content);
      } else if (CONTAINERS.has(name)) walk(node);
      else out.push(node);
    }
  };
  walk(parent);
  return out;
}

/** Word's widest table: a row of more grid columns is not from a real document. */
export const WORD_MAX_COLUMNS = 63;

export const TOO_WIDE_TABLE = `This file has a table row of more than ${WORD_MAX_COLUMNS} columns, more than a Word page can hold.`;

/** The cells of a table, row by row: spans add empty cells, continued vertical merges are empty. */
export function tableRows(tbl: XmlElement, styles: Map<string, WordStyle> = new Map()): string[][] {
  const rows: string[][] = [];
  for (const tr of contentChildren(tbl).filter((node) => localName(node) === "tr")) {
    const row: string[] = [];
    for (const tc of contentChildren(tr).filter((node) => localName(node) === "tc")) {
      const tcPr = child(tc, "tcPr");
      const span = Math.max(1, Math.floor(numberOrNull(childVal(tcPr, "gridSpan")) ?? 1));
      if (row.length + span > WORD_MAX_COLUMNS) throw new DocumentError("too_large", TOO_WIDE_TABLE);
      const vMerge = tcPr ? child(tcPr, "vMerge") : null;
      if (vMerge && attr(vMerge, "val") !== "restart") {
        row.push("");
      } else {
        const texts: string[] = [];
        for (const part of contentChildren(tc)) {
          const name = localName(part);
          if (name === "p") texts.push(paragraphText(part, styles));
          else if (name === "tbl") texts.push(tableRows(part, styles).flat().join(" "));
        }
        row.push(collapse(texts.join(" ")));
      }
      for (let extra = 1; extra < span; extra++) row.push("");
    }
    rows.push(row);
  }
  return rows;
}

/** Turns paragraphs and tables into blocks, holding a list and a code block open between them. */
class BlockWriter {
  readonly blocks: Block[] = [];
  private readonly lines = new SyntheticLines();
  private list: { numId: string; ordered: boolean; items: { text: string; level: number }[] } | null = null;
  private code: string[] = [];

  constructor(private readonly ordered: Numbering) {}

  paragraph(paragraph: WordParagraph): void {
    const display = paragraph.text.replace(/\t/g, " ");
    const blank = display.trim() === "";
    if (paragraph.mono && !blank) {
      this.flushList();
      this.code.push(...paragraph.text.split("\n"));
    } else {
      this.flushCode();
      const level = headingLevel(paragraph);
      if (blank) {
        this.flushList();
      } else if (level !== null) {
        this.flush();
        this.blocks.push(this.lines.block("heading", [display], { level }));
      } else if (paragraph.list) {
        const { numId, level: itemLevel } = paragraph.list;
        if (this.list?.numId !== numId) {
          this.flush();
          this.list = { numId, ordered: this.ordered(numId, itemLevel), items: [] };
        }
        this.list?.items.push({ text: display, level: itemLevel });
      } else {
        this.flush();
        const caption = /caption/i.test(paragraph.style[0]?.name ?? "");
        const pieces = display.split("\n").filter((piece) => piece.trim() !== "");
        this.blocks.push(this.lines.block(caption ? "caption" : "paragraph", pieces));
      }
    }
    for (const box of paragraph.boxes) this.paragraph(box);
  }

  table(rows: string[][]): void {
    this.flush();
    if (rows.some((row) => row.some((cell) => cell !== ""))) this.blocks.push(this.lines.table(rows));
  }

  flush(): void {
    this.flushList();
    this.flushCode();
  }

  private flushList(): void {
    if (this.list && this.list.items.length > 0) {
      const lines: BlockLine[] = this.list.items.map((item) => this.lines.line(item.text, item.level));
      this.blocks.push({ type: "list", lines, ordered: this.list.ordered });
    }
    this.list = null;
  }

  private flushCode(): void {
    if (this.code.length > 0) this.blocks.push(this.lines.block("code", this.code));
    this.code = [];
  }
}

/** Reads a Word file into one page of blocks. */
export function readDocx(bytes: Uint8Array): DocumentPage[] {
  const parts = unpackEntries(bytes, (name) => name === DOCUMENT_PART || name === STYLES_PART || name === NUMBERING_PART);
  const documentText = parts.get(DOCUMENT_PART);
  const noBody = () => new DocumentError("damaged", "This Word file has no document body.");
  if (documentText === undefined) throw noBody();
  const stylesText = parts.get(STYLES_PART);
  const numberingText = parts.get(NUMBERING_PART);
  const styles = readStyles(stylesText === undefined ? null : parseXml(stylesText, "styles"));
  const numbering = readNumbering(numberingText === undefined ? null : parseXml(numberingText, "numbering"));

  const writer = new BlockWriter(numbering);
  const read = forEachChildSlice(documentText, "body", "the document body", (body) => {
    for (const node of contentChildren(body)) {
      const name = localName(node);
      if (name === "p") writer.paragraph(readParagraph(node, styles));
      else if (name === "tbl") writer.table(tableRows(node, styles));
    }
  });
  if (read === "no container") throw noBody();
  writer.flush();
  return [{ label: "Document", segments: [{ kind: "blocks", blocks: writer.blocks }] }];
}
