// Measuring recognised lines for the layout draft and the prompt's hints: the size each
// line's text is set in (whether boxes hug the glyphs or hold whole lines), lines standing
// side by side on one row, the width of a character and a leading list marker.
import type { InputLine } from "../shared/types";
import { normaliseText, splitWords } from "./text";

export interface Measured {
  line: InputLine;
  text: string;
  words: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
  size: number;
}

// Latin glyph proportions of the font size: capitals and ascenders, the x-height, descenders.
const ASCENT = 0.72;
const X_HEIGHT = 0.52;
const DESCENT = 0.21;
const HAS_ASCENDER = /[A-Z0-9bdfhklt!?'"#$%&@/\\|()[\]{}]/;
const HAS_DESCENDER = /[gjpqy()[\]{}|@$]/;

const LIST_MARKER = /^(?:([•◦▪▫●○■□‣⁃·*+–—-])|\(?(?:[0-9]{1,3}|[A-Za-z])[.)])\s+\S/u;

/** The size most of the text is set in: the median over lines, each weighted by its characters. */
export function weightedMedian(values: readonly number[], weights: readonly number[]): number {
  const order = values.map((value, i) => ({ value, weight: Math.max(1, weights[i]) })).sort((a, b) => a.value - b.value);
  const half = order.reduce((sum, entry) => sum + entry.weight, 0) / 2;
  let seen = 0;
  for (const entry of order) {
    seen += entry.weight;
    if (seen >= half) return entry.value;
  }
  return 0;
}

export const median = (values: readonly number[]): number => {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** The share of a full line box (ascender to descender) that this text's glyphs cover. */
export function glyphShare(text: string): number {
  const top = HAS_ASCENDER.test(text) ? ASCENT : X_HEIGHT;
  return (top + (HAS_DESCENDER.test(text) ? DESCENT : 0)) / (ASCENT + DESCENT);
}

/** How many values lie within 8% of the values' median: the tighter measure wins. */
function tightness(values: readonly number[]): number {
  const middle = median(values);
  return values.filter((value) => Math.abs(value / middle - 1) <= 0.08).length;
}

/**
 * Whether boxes hug the glyphs, judged on neighbouring lines of one paragraph where one has
 * descenders and the other not: hugging boxes differ in height as their glyphs do, line boxes
 * are equal. Null when no such pair tells.
 */
function glyphTightVotes(lines: readonly InputLine[], texts: readonly string[]): boolean | null {
  let glyph = 0;
  let box = 0;
  for (let i = 1; i < lines.length; i++) {
    const [a, b] = [lines[i - 1].box, lines[i].box];
    const [shareA, shareB] = [glyphShare(texts[i - 1]), glyphShare(texts[i])];
    const neighbours = Math.abs(a.x - b.x) < 0.02 && b.y > a.y && b.y - a.y < 2.2 * Math.max(a.h, b.h);
    if (!neighbours || Math.abs(shareA - shareB) < 0.1 || splitWords(texts[i - 1]).length < 2 || splitWords(texts[i]).length < 2) continue;
    const observed = Math.log(b.h / a.h);
    if (Math.abs(observed - Math.log(shareB / shareA)) < Math.abs(observed)) glyph++;
    else box++;
  }
  return glyph === box ? null : glyph > box;
}

export function measure(lines: readonly InputLine[]): { measured: Measured[]; exact: boolean } {
  const texts = lines.map((line) => normaliseText(line.text));
  const raw = lines.map((line) => line.box.h);
  // Recognition boxes hug the glyphs, so a line without descenders is shorter; markup
  // boxes are whole line boxes. Whichever reading makes the heights agree more is used.
  const corrected = lines.map((line, i) => line.box.h / glyphShare(texts[i]));
  const useCorrected = glyphTightVotes(lines, texts) ?? tightness(corrected) > tightness(raw);
  const sizes = useCorrected ? corrected : raw;
  const measured = lines.map((line, i) => ({
    line,
    text: texts[i],
    words: splitWords(texts[i]).length,
    left: line.box.x,
    right: line.box.x + line.box.w,
    top: line.box.y,
    bottom: line.box.y + line.box.h,
    size: sizes[i],
  }));
  // Heights read exactly (lines of one style share one height to the pixel) let a line
  // slightly larger than the text, a bold name or a numbered title, count as a heading.
  const twinned = sizes.filter((size, i) => sizes.some((other, j) => j !== i && Math.abs(other / size - 1) <= 0.02)).length;
  const exact = !useCorrected && twinned * 3 >= sizes.length * 2;
  return { measured, exact };
}

/** Consecutive lines side by side on one row: a table's cells, a bar of buttons. */
export function groupRows(measured: readonly Measured[]): Measured[][] {
  const rows: Measured[][] = [];
  for (const item of measured) {
    const row = rows.at(-1);
    const last = row?.at(-1);
    if (row && last) {
      const centre = (item.top + item.bottom) / 2;
      const lastCentre = (last.top + last.bottom) / 2;
      const sideBySide = item.left >= last.right - 0.005;
      if (sideBySide && centre > last.top && centre < last.bottom && lastCentre > item.top && lastCentre < item.bottom) {
        row.push(item);
        continue;
      }
    }
    rows.push([item]);
  }
  return rows;
}

/** The typical width of a character, for margins and column lefts. */
export function charWidth(measured: readonly Measured[]): number {
  const widths = measured.filter((item) => item.text.length >= 4).map((item) => (item.right - item.left) / item.text.length);
  return median(widths) || 0.01;
}

export function listTag(text: string): "ul" | "ol" | null {
  const match = LIST_MARKER.exec(text);
  if (!match) return null;
  return match[1] ? "ul" : "ol";
}
