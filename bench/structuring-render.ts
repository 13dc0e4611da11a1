// Timing of validation and rendering at two input sizes each, to show both grow
// linearly. Run from the ui folder:
//   NODE_OPTIONS=--expose-gc npx vite-node ../bench/structuring-render.ts
import { performance } from "node:perf_hooks";
import { renderParts } from "../ui/render/renderParts";
import type { FormatId, InputLine, Part } from "../ui/shared/types";
import { FORMAT_IDS } from "../ui/shared/types";
import { countPartLines, countPartWords } from "../ui/structuring/counts";
import { validateStructure } from "../ui/structuring/validateStructure";

interface AnswerBlock {
  type: string;
  lineIds: number[];
  level?: number;
  ordered?: boolean;
  rows?: number[][];
}

const WORDS = "the quick brown fox jumps over lazy dogs while seven wizards quietly hex bright jugs".split(" ");

function sentence(seed: number, words: number): string {
  return Array.from({ length: words }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(" ");
}

/** A realistic capture of `count` lines: headings, hyphenated paragraphs, lists, tables, code. */
function syntheticCapture(count: number): { lines: InputLine[]; answer: string } {
  const lines: InputLine[] = [];
  const blocks: AnswerBlock[] = [];
  const dropped: { lineId: number; reason: string }[] = [];
  const add = (text: string, x: number): number => {
    const id = lines.length;
    lines.push({ id, text, box: { x, y: (id % 40) / 40, w: text.length * 0.008, h: 0.02 }, confidence: null });
    return id;
  };
  let section = 0;
  while (lines.length < count) {
    const room = count - lines.length;
    const kind = section % 5;
    if (room < 6) {
      for (let i = 0; i < room; i++) dropped.push({ lineId: add(`Page ${section + i}`, 0.8), reason: "page number" });
      break;
    }
    if (kind === 0) {
      blocks.push({ type: "heading", level: 2, lineIds: [add(`Section ${section} ${sentence(section, 2)}`, 0.05)] });
      const ids = [add(`${sentence(section, 8)} Fri-`, 0.05), add(`day ${sentence(section + 1, 9)}`, 0.05)];
      ids.push(add(sentence(section + 2, 10), 0.05), add(sentence(section + 3, 6), 0.05));
      blocks.push({ type: "paragraph", lineIds: ids });
    } else if (kind === 1) {
      const ids = [0, 1, 2, 3, 4, 5].map((i) => add(`- ${sentence(section + i, 5)}`, 0.07));
      blocks.push({ type: "list", ordered: false, lineIds: ids });
    } else if (kind === 2) {
      const rows = [0, 1].map((r) => [0, 1, 2].map((c) => add(`${sentence(section + r, 1)} ${c}`, 0.05 + c * 0.3)));
      blocks.push({ type: "table", lineIds: rows.flat(), rows });
    } else if (kind === 3) {
      const ids = [0, 1, 2, 3, 4, 5].map((i) => add(`${"  ".repeat(i % 3)}call(${sentence(i, 2).replace(" ", ", ")});`, 0.09 + (i % 3) * 0.016));
      blocks.push({ type: "code", lineIds: ids });
    } else {
      const ids = [0, 1, 2, 3, 4, 5].map((i) => add(sentence(section * 3 + i, 11), 0.05));
      blocks.push({ type: "paragraph", lineIds: ids });
    }
    section++;
  }
  return { lines, answer: JSON.stringify({ blocks, dropped }) };
}

function partOf(lines: InputLine[], answer: string): Part {
  const blocks = validateStructure(lines, answer);
  return {
    blocks,
    meta: {
      wordCount: countPartWords(blocks),
      lineCount: countPartLines(blocks),
      blockCount: blocks.length,
      capturedAt: new Date(0).toISOString(),
      os: "linux",
      modelId: "bench",
      modelVersion: "bench",
    },
  };
}

// Collects garbage between samples when node runs with --expose-gc, so one sample
// does not pay for the garbage of the one before.
const collectGarbage = (globalThis as { gc?: () => void }).gc ?? (() => undefined);

/** Fastest of `runs` timed calls after a warm-up: the least disturbed by other work on the machine. */
function time(run: () => unknown, runs = 60): number {
  for (let i = 0; i < 30; i++) run();
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) {
    collectGarbage();
    const start = performance.now();
    run();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

function row(label: string, small: number, large: number): string {
  return `${label.padEnd(36)} ${small.toFixed(3).padStart(9)} ms ${large.toFixed(3).padStart(9)} ms   x${(large / small).toFixed(2)}`;
}

const VALIDATE_SIZES = [250, 500] as const;
const RENDER_SIZES = [1000, 2000] as const;

console.log(`${"".padEnd(36)} ${"small".padStart(12)} ${"large".padStart(12)}   growth`);
const [smallCapture, largeCapture] = VALIDATE_SIZES.map(syntheticCapture);
console.log(
  row(
    `validate ${VALIDATE_SIZES[0]} / ${VALIDATE_SIZES[1]} lines`,
    time(() => validateStructure(smallCapture.lines, smallCapture.answer)),
    time(() => validateStructure(largeCapture.lines, largeCapture.answer)),
  ),
);

const [smallPart, largePart] = RENDER_SIZES.map((size) => {
  const capture = syntheticCapture(size);
  return partOf(capture.lines, capture.answer);
});
for (const format of FORMAT_IDS as readonly FormatId[]) {
  console.log(
    row(
      `render ${format} ${RENDER_SIZES[0]} / ${RENDER_SIZES[1]} lines`,
      time(() => renderParts([smallPart], format)),
      time(() => renderParts([largePart], format)),
    ),
  );
}
