// Layout hints for the structuring prompt: what a line's box says about it, in words a small
// model reads more surely than coordinates. Sizes are judged against the size most of the
// text is set in, gaps against the usual distance from one line to the next, indents
// against the text's left margin. Lines side by side on one row are named as a table's
// would be ("row" the first, "cell" the others), and a leading list marker as its list's tag
// ("ul" or "ol"): a small model follows a hint that reads like the tag it supports.
import type { InputLine } from "../shared/types";
import { charWidth, groupRows, listTag, measure, weightedMedian, type Measured } from "./layoutMeasure";

export type LineHint = "h1" | "h2" | "small" | "gap" | "indent" | "p+" | "row" | "cell" | "ul" | "ol";

/** The hints of each line, in input order. */
export function lineHints(lines: readonly InputLine[]): LineHint[][] {
  if (lines.length === 0) return [];
  const { measured, exact } = measure(lines);
  const bodySize = weightedMedian(
    measured.map((item) => item.size),
    measured.map((item) => item.text.length),
  );
  const ratio = (item: Measured) => (bodySize > 0 && Number.isFinite(item.size) && item.size > 0 ? item.size / bodySize : 1);
  const rows = groupRows(measured);
  const tolerance = 1.5 * charWidth(measured);
  const margin = Math.min(...rows.map((row) => row[0].left));

  // The usual pitch: the closest two rows of body text follow one another, bounded by what
  // one line of that size takes, so a page of single lines with gaps still has one.
  const bodyLike = (item: Measured) => Math.abs(ratio(item) - 1) <= 0.15;
  const pitches: number[] = [];
  for (let i = 1; i < rows.length; i++) {
    const [a, b] = [rows[i - 1][0], rows[i][0]];
    if (b.top > a.top && bodyLike(a) && bodyLike(b)) pitches.push(b.top - a.top);
  }
  const lineBox = bodySize * (exact ? 1.3 : 1.55);
  const observed = pitches.length > 0 ? Math.min(...pitches) : lineBox;
  const pitch = lineBox > 0 ? Math.min(observed, lineBox) : observed;

  const hints = new Map<number, LineHint[]>();
  rows.forEach((row, index) => {
    row.forEach((item, position) => {
      const found: LineHint[] = [];
      const size = ratio(item);
      if (size <= 0.85) found.push("small");
      if (position === 0) {
        // The room between this line and the row above, beyond what lines of the text leave.
        const above = rows[index - 1];
        const space = above ? item.top - Math.max(...above.map((cell) => cell.bottom)) : 0;
        const gap = above !== undefined && space > Math.max(0, pitch - bodySize) + 0.5 * bodySize;
        if (gap) found.push("gap");
        if (item.left > margin + tolerance) found.push("indent");
        // Straight below a line of running text of the same size and left edge, which does
        // not end with a colon: wrapped text that goes on.
        const last = above?.length === 1 ? above[0] : undefined;
        const wraps =
          last !== undefined && !gap && last.words >= 4 && !/:$/.test(last.text) && listTag(last.text) === null && listTag(item.text) === null;
        if (wraps && Math.abs(item.left - last.left) <= tolerance && Math.abs(ratio(item) / ratio(last) - 1) <= 0.15) found.push("p+");
      }
      // What reads like a tag comes last, right before the tag in the answer.
      if (row.length > 1) found.push(position === 0 ? "row" : "cell");
      const marker = listTag(item.text);
      if (marker) found.push(marker);
      if (size >= 1.6) found.push("h1");
      else if (size >= 1.2) found.push("h2");
      hints.set(item.line.id, found);
    });
  });
  return lines.map((line) => hints.get(line.id) ?? []);
}

/** Hints as the prompt and the answer write them: words in order, one space apart, "" for none. */
export function formatHints(hints: readonly LineHint[]): string {
  return hints.join(" ");
}
