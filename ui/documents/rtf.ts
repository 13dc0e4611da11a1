// RTF to blocks and positioned lines. Outline levels, list paragraphs and tables are
// structure the file states, so they become blocks; other paragraphs go to the model as
// lines, bold and large ones made taller so that likely headings stand out.
import type { Block } from "../shared/types";
import { DocumentError, layoutTextLines, SyntheticLines, type DocumentPage, type DocumentSegment, type TextLayoutEntry } from "./content";
import { NO_TEXT_IN_FILE } from "./plainText";
import { decodeWindows1252, windows1252Decoder } from "./windows1252";

export type RtfItem =
  | {
      kind: "paragraph";
      text: string;
      /** Largest font size of the visible characters, in half-points. */
      size: number;
      /** Bold visible characters over visible characters. */
      boldShare: number;
      outline: number | null;
      list: boolean;
      listMarker: string;
      /** Left indent in steps of 360 twips. */
      indent: number;
    }
  | { kind: "table"; rows: string[][] };

export const NOT_RTF_MESSAGE = "This RTF file does not start the way RTF does.";

const SKIPPED = new Set([
  "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
  "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable",
  "revtbl", "filetbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
  "latentstyles", "pgdsctbl", "fldinst", "shppict", "nonshppict", "bkmkstart", "bkmkend", "mmathPr", "sp",
  "sn", "sv", "userprops", "docvar", "template", "listpicture",
]);

const SYMBOL_WORDS: Record<string, string> = {
  emdash: "—",
  endash: "–",
  bullet: "•",
  lquote: "‘",
  rquote: "’",
  ldblquote: "“",
  rdblquote: "”",
  emspace: " ",
  enspace: " ",
  qmspace: " ",
};

const NAMED_CODE_PAGES: Record<number, string> = { 65001: "utf-8", 932: "shift_jis", 936: "gbk", 949: "euc-kr", 950: "big5" };

interface ByteDecoder {
  decode(bytes: Uint8Array): string;
}

function decoderFor(codePage: number): ByteDecoder {
  if (codePage === 1252) return windows1252Decoder;
  const label = NAMED_CODE_PAGES[codePage] ?? `windows-${codePage}`;
  try {
    return new TextDecoder(label);
  } catch {
    return windows1252Decoder;
  }
}

interface GroupState {
  skip: boolean;
  uc: number;
  fs: number;
  bold: boolean;
  listText: boolean;
}

const CONTROL_WORD = /\\([a-zA-Z]+)(-?\d+)? ?/y;

/** The file's text, one character per byte, to paragraph and table items. */
export function parseRtf(text: string): RtfItem[] {
  if (!text.startsWith("{\\rtf")) throw new DocumentError("damaged", NOT_RTF_MESSAGE);
  const items: RtfItem[] = [];
  let state: GroupState = { skip: false, uc: 1, fs: 24, bold: false, listText: false };
  const saved: GroupState[] = [];
  let groupStart = false;
  let decoder = decoderFor(1252);
  let buffer: number[] = [];
  let toDrop = 0;

  // Paragraph properties and the paragraph being collected.
  let outline: number | null = null;
  let list = false;
  let intbl = false;
  let indent = 0;
  let paragraph = "";
  let marker = "";
  let visible = 0;
  let bold = 0;
  let largest = 0;
  // The table being collected.
  let cell = "";
  let row: string[] = [];
  let rows: string[][] = [];

  const addText = (chars: string) => {
    if (state.skip || chars === "") return;
    if (state.listText) {
      marker += chars;
      return;
    }
    paragraph += chars;
    for (const ch of chars) {
      if (/\s/.test(ch)) continue;
      visible++;
      if (state.bold) bold++;
      largest = Math.max(largest, state.fs);
    }
  };

  const flushBytes = () => {
    if (buffer.length === 0) return;
    const bytes = Uint8Array.from(buffer);
    buffer = [];
    addText(decoder.decode(bytes));
  };

  const emitTable = () => {
    if (rows.length > 0) items.push({ kind: "table", rows });
    rows = [];
  };

  const endParagraph = () => {
    if (intbl) {
      const trimmed = paragraph.trim();
      if (trimmed !== "") cell = cell === "" ? trimmed : `${cell} ${trimmed}`;
    } else {
      emitTable();
      if (paragraph.trim() !== "") {
        items.push({
          kind: "paragraph",
          text: paragraph,
          size: visible > 0 ? largest : state.fs,
          boldShare: visible > 0 ? bold / visible : 0,
          outline,
          list: list || marker.trim() !== "",
          listMarker: marker.trim(),
          indent,
        });
      }
    }
    paragraph = "";
    marker = "";
    visible = 0;
    bold = 0;
    largest = 0;
  };

  const controlWord = (word: string, parameter: number | null) => {
    if (groupStart) {
      groupStart = false;
      if (SKIPPED.has(word)) state.skip = true;
    }
    // A skipped group (a footnote, the style sheet) is text nobody sees: its paragraph and
    // table words belong to it, not to the paragraph it stands in. Only the Unicode fallback
    // count still acts, so that the fallback of a \u inside it is dropped.
    if (state.skip) {
      if (word === "uc") state.uc = parameter ?? 1;
      else if (word === "u" && parameter !== null) toDrop = state.uc;
      return;
    }
    switch (word) {
      case "listtext":
      case "pntext":
        state.listText = true;
        break;
      case "ansicpg":
        if (parameter !== null) decoder = decoderFor(parameter);
        break;
      case "uc":
        state.uc = parameter ?? 1;
        break;
      case "u":
        if (parameter !== null) {
          addText(String.fromCharCode((parameter + 65536) % 65536));
          toDrop = state.uc;
        }
        break;
      case "par":
        endParagraph();
        break;
      case "line":
        addText("\n");
        break;
      case "tab":
        addText("\t");
        break;
      case "cell":
      case "nestcell":
        endParagraph();
        row.push(cell.trim());
        cell = "";
        break;
      case "row":
      case "nestrow":
        if (row.length > 0) rows.push(row);
        row = [];
        break;
      case "pard":
        outline = null;
        list = false;
        intbl = false;
        indent = 0;
        break;
      case "intbl":
        intbl = true;
        break;
      case "outlinelevel":
        outline = parameter ?? 0;
        break;
      case "ls":
        list = true;
        break;
      case "li":
        indent = Math.max(0, Math.round((parameter ?? 0) / 360));
        break;
      case "plain":
        state.fs = 24;
        state.bold = false;
        break;
      case "fs":
        state.fs = parameter ?? 24;
        break;
      case "b":
        state.bold = parameter !== 0;
        break;
      default:
        if (word in SYMBOL_WORDS) addText(SYMBOL_WORDS[word]);
    }
  };

  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === "\\") {
      const next = text[i + 1] ?? "";
      if (next === "'") {
        const byte = Number.parseInt(text.slice(i + 2, i + 4), 16);
        i += 4;
        if (toDrop > 0) toDrop--;
        else if (!Number.isNaN(byte)) buffer.push(byte);
        continue;
      }
      flushBytes();
      CONTROL_WORD.lastIndex = i;
      const match = CONTROL_WORD.exec(text);
      if (match && match[0].length <= 40) {
        i = CONTROL_WORD.lastIndex;
        controlWord(match[1], match[2] === undefined ? null : Number(match[2]));
        continue;
      }
      i += 2;
      switch (next) {
        case "*":
          state.skip = true;
          break;
        case "~":
          addText(" ");
          break;
        case "_":
          addText("-");
          break;
        case "\n":
        case "\r":
          if (!state.skip) endParagraph();
          break;
        case "\\":
        case "{":
        case "}":
          if (toDrop > 0) toDrop--;
          else addText(next);
          break;
        default:
          break;
      }
      continue;
    }
    flushBytes();
    i++;
    if (ch === "{") {
      saved.push({ ...state });
      groupStart = true;
    } else if (ch === "}") {
      state = saved.pop() ?? state;
      groupStart = false;
    } else if (ch === "\n" || ch === "\r") {
      continue;
    } else if (toDrop > 0) {
      toDrop--;
    } else {
      groupStart = false;
      addText(ch);
    }
  }
  flushBytes();
  endParagraph();
  emitTable();
  return items;
}

const ORDERED_MARKER = /^(?:\(?\d+[.)]|[A-Za-z][.)])$/;

/** Items to one page whose segments alternate between blocks and lines in file order. */
export function buildRtfPages(items: readonly RtfItem[]): DocumentPage[] {
  if (items.length === 0) throw new DocumentError("no_text", NO_TEXT_IN_FILE);
  const lines = new SyntheticLines();
  const segments: DocumentSegment[] = [];
  let blocks: Block[] = [];
  let entries: TextLayoutEntry[] = [];
  let pendingList: { ordered: boolean; items: { text: string; level: number }[] } | null = null;

  const flushLines = () => {
    if (entries.length > 0) segments.push({ kind: "lines", lines: layoutTextLines(entries), source: "text" });
    entries = [];
  };
  const flushList = () => {
    if (pendingList && pendingList.items.length > 0) {
      const listLines = pendingList.items.map((item) => lines.line(item.text, item.level));
      blocks.push({ type: "list", lines: listLines, ordered: pendingList.ordered });
    }
    pendingList = null;
  };
  const flushBlocks = () => {
    if (blocks.length > 0) segments.push({ kind: "blocks", blocks });
    blocks = [];
  };

  for (const item of items) {
    if (item.kind === "table") {
      flushLines();
      flushList();
      const kept = item.rows.filter((row) => row.some((cell) => cell !== ""));
      if (kept.length > 0) blocks.push(lines.table(kept));
    } else if (item.outline !== null && item.outline < 9) {
      flushLines();
      flushList();
      const level = Math.min(3, Math.max(1, item.outline + 1)) as 1 | 2 | 3;
      blocks.push(lines.block("heading", [item.text.replaceAll("\t", " ")], { level }));
    } else if (item.list) {
      flushLines();
      const ordered = ORDERED_MARKER.test(item.listMarker);
      if (pendingList && pendingList.ordered !== ordered) flushList();
      pendingList ??= { ordered, items: [] };
      pendingList.items.push({ text: item.text, level: item.indent });
    } else {
      flushList();
      flushBlocks();
      const size = item.boldShare > 0.8 ? item.size * 1.15 : item.size;
      let first = true;
      for (const line of item.text.split("\n")) {
        if (line.trim() === "") continue;
        entries.push({ text: line.trimEnd(), indent: item.indent, size, gapBefore: first });
        first = false;
      }
    }
  }
  flushList();
  flushLines();
  flushBlocks();
  return [{ label: "Document", segments }];
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text with each half of a surrogate pair that stands alone (from a lone \u) as U+FFFD. */
export function wellFormed(text: string): string {
  return text.replace(LONE_SURROGATE, "\uFFFD");
}

export function readRtf(bytes: Uint8Array): DocumentPage[] {
  const items = parseRtf(decodeWindows1252(bytes)).map((item) =>
    item.kind === "paragraph"
      ? { ...item, text: wellFormed(item.text), listMarker: wellFormed(item.listMarker) }
      : { ...item, rows: item.rows.map((row) => row.map(wellFormed)) },
  );
  return buildRtfPages(items);
}
