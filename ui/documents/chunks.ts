// The work items of structuring: finished blocks as they are, and runs of positioned
// lines stacked page under page and cut into chunks of at most 80 lines at wide gaps.
import type { Block, InputLine } from "../shared/types";
import { median, type DocumentContent, type DocumentLine } from "./content";

export const CHUNK_SIZE = 80;

/** A line of a stacked run, with the group (page) it came from. */
export interface StackedLine extends InputLine {
  group: number;
}

export type WorkItem =
  | { kind: "blocks"; blocks: Block[] }
  | { kind: "chunk"; lines: InputLine[]; label: string };

function bottom(line: InputLine): number {
  return line.box.y + line.box.h;
}

/** Groups of lines, one per page, one under the other with a page gap between them. */
export function stackPages(groups: readonly (readonly DocumentLine[])[]): StackedLine[] {
  const stacked: StackedLine[] = [];
  let lowest = -Infinity;
  groups.forEach((group, index) => {
    if (group.length === 0) return;
    let shift = 0;
    if (stacked.length > 0) {
      const gap = 1.5 * (median(group.map((line) => line.box.h)) || 0.01);
      const top = group.reduce((least, line) => Math.min(least, line.box.y), Infinity);
      shift = lowest + gap - top;
    }
    for (const line of group) {
      const box = { ...line.box, y: line.box.y + shift };
      stacked.push({ id: stacked.length, text: line.text, box, confidence: line.confidence, group: index });
      lowest = Math.max(lowest, box.y + box.h);
    }
  });
  return stacked;
}

/** One chunk's lines renumbered from 0, its heights and vertical positions made comparable. */
export function normaliseChunk<T extends InputLine>(lines: readonly T[]): T[] {
  const top = lines.reduce((least, line) => Math.min(least, line.box.y), Infinity);
  const span = lines.reduce((most, line) => Math.max(most, bottom(line)), -Infinity) - top || 1;
  const middle = median(lines.map((line) => line.box.h)) || 1;
  return lines.map((line, id) => ({
    ...line,
    id,
    box: { x: line.box.x, y: (line.box.y - top) / span, w: line.box.w, h: (line.box.h / middle) * 0.025 },
  }));
}

function gapBefore(lines: readonly InputLine[], at: number): number {
  return lines[at].box.y - bottom(lines[at - 1]);
}

/** Cuts the lines into normalised chunks, each ending at the widest gap of its last quarter. */
export function splitIntoChunks<T extends InputLine>(lines: readonly T[], size = CHUNK_SIZE): T[][] {
  const chunks: T[][] = [];
  let start = 0;
  while (start < lines.length) {
    let end = lines.length;
    if (lines.length - start > size) {
      end = start + Math.floor(0.75 * size);
      for (let cut = end + 1; cut <= start + size; cut++) {
        if (gapBefore(lines, cut) >= gapBefore(lines, end)) end = cut;
      }
    }
    chunks.push(normaliseChunk(lines.slice(start, end)));
    start = end;
  }
  return chunks;
}

/** Where a chunk that failed is cut in two: the widest gap of its middle half. */
export function largestGapSplit(lines: readonly InputLine[]): number {
  const n = lines.length;
  let best = -1;
  let bestGap = -Infinity;
  for (let u = Math.max(1, Math.floor(n / 4)); u <= Math.ceil((3 * n) / 4) && u < n; u++) {
    const gap = gapBefore(lines, u);
    if (gap > bestGap) {
      best = u;
      bestGap = gap;
    }
  }
  return best < 0 ? Math.floor(n / 2) : best;
}

function stripGroup(line: StackedLine): InputLine {
  return { id: line.id, text: line.text, box: line.box, confidence: line.confidence };
}

/** The document's blocks and line chunks, in reading order. */
export function documentChunks(content: DocumentContent): WorkItem[] {
  const items: WorkItem[] = [];
  let pending: { lines: DocumentLine[]; page: number }[] = [];

  const flush = () => {
    if (pending.length === 0) return;
    const pages = pending.map((group) => group.page);
    const stacked = stackPages(pending.map((group) => group.lines));
    for (const chunk of splitIntoChunks(stacked)) {
      const first = content.pages[pages[chunk[0].group]].label;
      const last = content.pages[pages[chunk[chunk.length - 1].group]].label;
      items.push({ kind: "chunk", lines: chunk.map(stripGroup), label: first === last ? first : `${first} to ${last}` });
    }
    pending = [];
  };

  content.pages.forEach((page, pageIndex) => {
    let hadBlocks = false;
    for (const segment of page.segments) {
      if (segment.kind === "blocks") {
        flush();
        items.push({ kind: "blocks", blocks: segment.blocks });
        hadBlocks = true;
      } else if (segment.lines.length > 0) {
        pending.push({ lines: segment.lines, page: pageIndex });
      }
    }
    if (hadBlocks) flush();
  });
  flush();
  return items;
}
