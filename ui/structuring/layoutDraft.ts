// The layout draft: the structuring answer read from the recognised lines alone, with no
// model. Heights give headings, markers give lists, cells standing in rows give tables,
// prompts, syntax and indentation give code, gaps and margins end paragraphs, and small or
// button-like lines at the top and bottom edges are chrome to drop. The draft is written in
// the model's own answer form (one tag per line) and goes through the same validation; a
// block the validator refuses is split into one paragraph per line, so a draft always exists.
import type { Block, InputLine } from "../shared/types";
import { checkWords } from "./checkWords";
import { parseStructureAnswer, type LineTag } from "./parseAnswer";
import { resolveBlocks } from "./resolveBlocks";
import { formatTagAnswer } from "./structureSchema";
import { charWidth, groupRows, listTag, measure, weightedMedian, type Measured } from "./layoutMeasure";
import { splitWords } from "./text";
import { validateStructure } from "./validateStructure";

export interface DraftLineTag {
  id: number;
  tag: LineTag;
}

export interface LayoutDraft {
  /** One tag per line in input order, as the model answers. */
  tags: DraftLineTag[];
  /** The answer text in the model's form: {"lines":[{"id":0,"hints":"big","tag":"h1"},...]}. */
  answer: string;
  /** The validated block tree of that answer. */
  blocks: Block[];
  /** Lines whose block the validator refused, now each a paragraph of its own. */
  splitLineIds: number[];
}

const PAGE_NUMBER = /^(?:page\s+)?\d{1,4}(?:\s*(?:of|\/)\s*\d{1,4})?$|^[-–—]\s*\d{1,4}\s*[-–—]$/i;
const BUTTON_WORDS = new Set(
  "ok cancel save send close submit next back done apply reply forward share print checkout continue delete remove edit sign in log out up more menu search comment quote report like follow subscribe skip retry undo accept decline yes no home".split(" "),
);
const CAPTION_START = /^(?:figure|fig\.|table|listing|image|photo|chart|graph|diagram|source|exhibit|plate)\s*[0-9ivx]*[a-z]?\s*[:.–—-]/i;
const ATTRIBUTION = /^[—–]\s*\S|,\s*(?:1[5-9]|20)\d\d\.?$|\((?:1[5-9]|20)\d\d\)$/;
const SHELL_PROMPT = /^(?:\$|>>>|PS [^>]*>|[\w.-]+@[\w.-]+:\S*[$#])\s/;
const CODE_START =
  /^(?:def|class|return|import|from|function|const|let|var|if|elif|else|for|while|public|private|static|fn|func|package|#include|print|echo|sudo|npm|npx|yarn|pnpm|pip3?|git|cd|ls|make|cmake|cc|gcc|clang|python3?|node|cargo|go|docker|kubectl|curl|wget|apt|apt-get|brew|rg|grep|cat|mkdir|rm|cp|mv|chmod|export|source|\.{1,2}\/)\b/;
const CODE_SYNTAX = /[{};]\s*$|\w\([^)]*\)|\s(?:=|==|!=|=>|->|\+=|-=|&&|\|\|)\s|\s--?[a-z][\w-]*|^\s*[#/]{1,2}\s|^[a-z_][\w.]*\s*=\s/;

const spreadOut = (text: string): boolean => /\S {3,}\S/.test(text);

/** A bar of short items or one button, a page number: what frames a page rather than fills it. */
function looksLikeChrome(row: readonly Measured[], rawTexts: readonly string[], bodySize: number): boolean {
  const texts = row.map((item) => item.text);
  const pieces = row.length > 1 ? texts : rawTexts[0].trim().split(/\s{3,}/);
  if (pieces.length > 1 && pieces.every((piece) => splitWords(piece).length <= 3)) return true;
  const text = texts.join(" ");
  if (PAGE_NUMBER.test(text)) return true;
  const words = splitWords(text);
  if (words.length <= 2 && words.every((word) => BUTTON_WORDS.has(word.toLowerCase().replace(/[^a-z]/g, "")))) return true;
  if (CAPTION_START.test(text) || ATTRIBUTION.test(text) || listTag(text)) return false;
  const size = Math.max(...row.map((item) => item.size));
  return size <= bodySize * 0.9 && words.length <= 6 && !/[.?!]$/.test(text);
}

/** Rows at the very top and bottom that stand apart from the rest and look like chrome. */
function chromeRows(rows: readonly Measured[][], bodySize: number, tabled: ReadonlySet<Measured[]>): Set<Measured[]> {
  const chrome = new Set<Measured[]>();
  if (rows.length < 2) return chrome;
  const top = (row: readonly Measured[]) => Math.min(...row.map((item) => item.top));
  const bottom = (row: readonly Measured[]) => Math.max(...row.map((item) => item.bottom));
  const highest = rows.reduce((a, b) => (top(b) < top(a) ? b : a));
  const lowest = rows.reduce((a, b) => (bottom(b) > bottom(a) ? b : a));
  for (const edge of new Set([highest, lowest])) {
    const others = rows.filter((row) => row !== edge);
    const apart =
      edge === highest ? others.every((row) => top(row) >= bottom(edge) - 0.002) : others.every((row) => bottom(row) <= top(edge) + 0.002);
    const size = Math.max(...edge.map((item) => item.size));
    if (!apart || size >= bodySize * 1.2 || tabled.has(edge)) continue;
    if (looksLikeChrome(edge, edge.map((item) => item.line.text), bodySize)) chrome.add(edge);
  }
  return chrome;
}

type Unit = { kind: "table"; rows: Measured[][] } | { kind: "line"; item: Measured };

/** Runs of rows with two or more cells whose columns line up become tables. */
function findTables(rows: readonly Measured[][], tolerance: number): Unit[] {
  const units: Unit[] = [];
  let open: Measured[][] | null = null;
  const columns: number[] = [];
  const aligned = (left: number) => columns.some((column) => Math.abs(column - left) <= tolerance);
  const close = () => {
    if (open) units.push({ kind: "table", rows: open });
    open = null;
    columns.length = 0;
  };
  rows.forEach((row, index) => {
    if (row.length >= 2) {
      const lined = row.slice(1).filter((cell) => aligned(cell.left)).length;
      if (open && (lined * 2 < row.length - 1 || !aligned(row[0].left))) close();
      if (!open) open = [];
      open.push(row);
      for (const cell of row) if (!aligned(cell.left)) columns.push(cell.left);
      return;
    }
    // A row of one cell in a table's first column, with the table going on below it, is a
    // row whose other cells are empty.
    const next = rows[index + 1];
    if (open && next && next.length >= 2 && aligned(row[0].left) && Math.abs(row[0].left - open[0][0].left) <= tolerance) {
      open.push(row);
      return;
    }
    close();
    units.push({ kind: "line", item: row[0] });
  });
  close();
  return units;
}

/** Words of a sentence: four or more, nearly all plain words, written as a sentence is. */
function isProse(item: Measured): boolean {
  const words = splitWords(item.text);
  const plain = words.filter((word) => /^["'‘“(]?[\p{L}'’-]+[,.;:!?"'’”)]*$/u.test(word)).length;
  return words.length >= 4 && plain >= words.length * 0.75 && (/^\p{Lu}/u.test(item.text) || /[.!?,]$/.test(item.text));
}

function codeEvidence(item: Measured): boolean {
  if (CODE_SYNTAX.test(item.text) || /^(?: {2,}|\t)\S/.test(item.line.text)) return true;
  return CODE_START.test(item.text) && !isProse(item);
}

/** Builds the tags of one capture's lines. */
export function draftTags(lines: readonly InputLine[]): DraftLineTag[] {
  if (lines.length === 0) return [];
  const { measured, exact } = measure(lines);
  const bodySize = weightedMedian(
    measured.map((item) => item.size),
    measured.map((item) => item.text.length),
  );
  const tolerance = 1.5 * charWidth(measured);
  const tags = new Map<number, LineTag>();
  // Boxes without height (a recogniser's placeholder) tell nothing about size.
  const sizeRatio = (item: Measured) => (bodySize > 0 && Number.isFinite(item.size) ? item.size / bodySize : 1);

  const rows = groupRows(measured);
  // A row of a table is content even where it is a table's last row at the bottom edge.
  const tabled = new Set(findTables(rows, tolerance).flatMap((unit) => (unit.kind === "table" && unit.rows.length >= 2 ? unit.rows : [])));
  const chrome = chromeRows(rows, bodySize, tabled);
  for (const row of chrome) for (const item of row) tags.set(item.line.id, "drop");
  const units = findTables(
    rows.filter((row) => !chrome.has(row)),
    tolerance,
  );
  for (const unit of units) {
    if (unit.kind !== "table") continue;
    for (const row of unit.rows) row.forEach((cell, i) => tags.set(cell.line.id, i === 0 ? "row" : "cell"));
  }

  // The left margin of the text and the usual distance from one line's top to the next.
  const single = units.flatMap((unit) => (unit.kind === "line" ? [unit.item] : []));
  const margin = single.length > 0 ? Math.min(...single.map((item) => item.left)) : 0;
  // Exact heights tell a bold line a size up from the text; recognised ones vary more.
  const sameSize = (a: Measured, b: Measured) => a.size === b.size || Math.abs(a.size / b.size - 1) <= (exact ? 0.03 : 0.15);
  const pitches: number[] = [];
  for (let i = 1; i < single.length; i++) {
    const [a, b] = [single[i - 1], single[i]];
    if (b.top > a.top && sameSize(a, b) && Math.abs(sizeRatio(a) - 1) <= 0.15) pitches.push(b.top - a.top);
  }
  const lineBox = bodySize * (exact ? 1.3 : 1.55);
  const observedPitch = pitches.length > 0 ? Math.min(...pitches) : lineBox;
  const basePitch = lineBox > 0 ? Math.min(observedPitch, lineBox) : observedPitch;

  // Runs: lines that follow one another at the usual pitch, in one size, in one column.
  const runs: Measured[][] = [];
  let previous: Unit | null = null;
  for (const unit of units) {
    if (unit.kind === "table") {
      previous = unit;
      continue;
    }
    const item = unit.item;
    const run = runs.at(-1);
    const last = run?.at(-1);
    const follows =
      previous?.kind === "line" &&
      last === previous.item &&
      item.top > last.top &&
      item.top - last.top <= basePitch * 1.3 &&
      sameSize(item, last) &&
      Math.abs(item.left - last.left) <= 0.25;
    if (run && follows) run.push(item);
    else runs.push([item]);
    previous = unit;
  }

  const lastLineOf = new Map<Measured, Measured | null>();
  let before: Measured | null = null;
  for (const unit of units) {
    if (unit.kind === "line") {
      lastLineOf.set(unit.item, before);
      before = unit.item;
    } else before = null;
  }

  for (const run of runs) {
    const ratio = sizeRatio(run[0]);
    const runLeft = Math.min(...run.map((item) => item.left));
    const lead = lastLineOf.get(run[0]) ?? null;
    const hasPrompt = run.some((item) => SHELL_PROMPT.test(item.text));
    const evidence = run.filter(codeEvidence).length;
    const indentedAfterColon = lead !== null && /:$/.test(lead.text) && runLeft > margin + tolerance && !run.some((item) => listTag(item.text));
    const codeLike = hasPrompt || (evidence * 2 >= run.length && !run.some(isProse) && !run.some((item) => listTag(item.text))) || indentedAfterColon;
    if (codeLike && ratio < 1.2) {
      for (const item of run) tags.set(item.line.id, "code");
      continue;
    }
    // Where heights cannot be trusted, a short line standing alone between gaps, with text
    // after it, is read as a heading.
    const isolated = run.length === 1;
    const isLast = run === runs.at(-1) && units.at(-1)?.kind === "line";
    let open: LineTag | null = null;
    let openItem: Measured | null = null;
    let widest = 0;
    for (const item of run) {
      const itemRatio = sizeRatio(item);
      const marker = listTag(item.text);
      const headingSized = itemRatio >= 1.2 && item.words <= 15;
      const boldSized =
        exact && run.length === 1 && itemRatio >= 1.04 && item.words <= 6 && !/[.,;:]$/.test(item.text);
      let tag: LineTag;
      if (headingSized) tag = itemRatio >= 1.5 ? "h1" : "h2";
      else if (boldSized) tag = "h3";
      else if (!exact && isolated && item.words <= 6 && !/[.,;:!?]$/.test(item.text) && itemRatio >= 0.95 && !marker && !isLast) tag = "h2";
      else if (CAPTION_START.test(item.text) || (item.words <= 8 && ATTRIBUTION.test(item.text) && lead !== null)) tag = "caption";
      else if (marker) tag = marker;
      else if ((open === "ul" || open === "ol") && openItem && item.left > openItem.left + tolerance) tag = open;
      else if (
        (open === "p" || open === "p+") &&
        openItem &&
        Math.abs(item.left - openItem.left) <= tolerance &&
        !(/[.!?]$/.test(openItem.text) && openItem.right - openItem.left < 0.6 * widest && /^[A-Z]/.test(item.text)) &&
        // Wrapped lines fill the width: a line far shorter than the next one ended its block.
        !(openItem.words > 0 && openItem.right - openItem.left < 0.6 * (item.right - item.left) && !/-$/.test(openItem.text))
      )
        tag = "p+";
      else tag = "p";
      if (tag === "p") widest = 0;
      widest = Math.max(widest, item.right - item.left);
      tags.set(item.line.id, tag);
      open = tag;
      openItem = tag === "ul" || tag === "ol" ? (marker ? item : openItem) : item;
    }
  }
  return lines.map((line) => ({ id: line.id, tag: tags.get(line.id) ?? "p" }));
}

const answerText = (lines: readonly InputLine[], tags: readonly DraftLineTag[]): string =>
  formatTagAnswer(
    lines,
    tags.map(({ tag }) => tag),
  );

/**
 * The draft of a capture: its tags, the answer text and the validated blocks. A block the
 * validator refuses becomes one paragraph per line; the rest of the draft is kept.
 */
export function layoutDraft(lines: readonly InputLine[]): LayoutDraft {
  const tags = draftTags(lines);
  const splitLineIds: number[] = [];
  const answer = parseStructureAnswer(answerText(lines, tags));
  const resolved = resolveBlocks(lines, answer);
  resolved.forEach((block) => {
    try {
      checkWords(lines, [block]);
    } catch {
      for (const line of block.lines) splitLineIds.push(line.id);
    }
  });
  const split = new Set(splitLineIds);
  const final = tags.map(({ id, tag }) => ({ id, tag: split.has(id) ? ("p" as const) : tag }));
  try {
    const text = answerText(lines, final);
    return { tags: final, answer: text, blocks: validateStructure(lines, text), splitLineIds };
  } catch {
    return linesAsParagraphs(lines);
  }
}

/** Every line a paragraph of its own, which always passes: each is a recognised line, joined with nothing. */
export function linesAsParagraphs(lines: readonly InputLine[]): LayoutDraft {
  const plain = lines.map(({ id }) => ({ id, tag: "p" as const }));
  const text = answerText(lines, plain);
  return { tags: plain, answer: text, blocks: validateStructure(lines, text), splitLineIds: lines.map((line) => line.id) };
}
