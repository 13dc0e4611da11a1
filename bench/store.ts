// The captures store on real SQLite (sql.js, in memory, the host's migration files):
// a two-term search over 10,000 entries of about 200 words each, as whole entries
// (listCaptures) and as the timeline's list items (listCaptureItems), and saving a part of
// 50 blocks. bench/store.sh runs this and the host-side half (bench/store.cpp), to which it
// hands the list items' statements through the file named by VELLUMKITE_LIST_QUERIES.
// Run from the ui folder:
//   npx vite-node ../bench/store.ts
import { writeFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { listCaptureItems, listCaptures, saveCapture } from "../ui/store/captures";
import { openTestDatabase } from "../ui/store/testDatabase";
import type { Block, BlockLine, Part } from "../ui/shared/types";

const ENTRIES = 10_000;
const WORDS_PER_ENTRY = 200;
const VOCABULARY = Array.from({ length: 2000 }, (_, i) => `w${(i * 7919) % 10007}`);

let seed = 1;
function random(): number {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}

/** Words drawn so that the first of the vocabulary are common and the last are rare. */
function words(count: number): string[] {
  return Array.from({ length: count }, () => VOCABULARY[Math.floor(random() ** 3 * VOCABULARY.length)]);
}

let lineId = 0;
function line(text: string, row: number): BlockLine {
  return { id: lineId++, text, raw: text, box: { x: 0.05, y: row * 0.02, w: 0.8, h: 0.018 } };
}

/** A part whose blocks are paragraphs of about ten words a line. */
function partOf(blockCount: number, wordsPerBlock: number, capturedAt: string): Part {
  const blocks: Block[] = [];
  let row = 0;
  let total = 0;
  for (let b = 0; b < blockCount; b++) {
    const text = words(wordsPerBlock);
    const lines: BlockLine[] = [];
    for (let i = 0; i < text.length; i += 10) lines.push(line(text.slice(i, i + 10).join(" "), row++));
    blocks.push({ type: "paragraph", lines });
    total += text.length;
  }
  return {
    blocks,
    meta: {
      wordCount: total,
      lineCount: row,
      blockCount,
      capturedAt,
      os: "windows",
      modelId: "qwen3-4b-instruct-2507",
      modelVersion: "q4_k_m-1",
    },
  };
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function time(label: string, runs: number, run: () => Promise<unknown>): Promise<void> {
  await run();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await run();
    samples.push(performance.now() - start);
  }
  console.log(`${label}: median ${median(samples).toFixed(1)} ms over ${runs} runs`);
}

const db = await openTestDatabase();
const start = Date.UTC(2024, 0, 1);
const fill = performance.now();
db.raw.run("BEGIN");
for (let i = 0; i < ENTRIES; i++) {
  await saveCapture(db, [partOf(5, WORDS_PER_ENTRY / 5, new Date(start + i * 60_000).toISOString())], "plain");
}
db.raw.run("COMMIT");
db.statements.length = 0;
console.log(`filled ${ENTRIES} entries of ${WORDS_PER_ENTRY} words in ${(performance.now() - fill).toFixed(0)} ms`);

// Two rare terms, found together in few entries: the whole table is scanned.
const rare = `${VOCABULARY[700]} ${VOCABULARY[900]}`;
// Two common terms, found together in most entries: the listing stops at its 500 newest.
const common = `${VOCABULARY[0]} ${VOCABULARY[1]}`;
console.log(`rare search matches ${(await listCaptures(db, rare)).length}, common one ${(await listCaptures(db, common)).length}`);
const searches: [string, string][] = [
  ["two rare terms (full scan)", rare],
  ["two common terms (500 rows read back)", common],
  ["no search (500 newest)", ""],
];
for (const [label, search] of searches) {
  // Both find the same entries in the same order, or the comparison means nothing.
  const whole = (await listCaptures(db, search)).map((entry) => entry.id).join(",");
  const items = (await listCaptureItems(db, search)).map((item) => item.id).join(",");
  if (whole !== items) throw new Error(`listCaptureItems found other entries than listCaptures for "${search}"`);
  await time(`listCaptures (whole entries), ${label}`, 20, () => listCaptures(db, search));
  await time(`listCaptureItems (list items), ${label}`, 20, () => listCaptureItems(db, search));
}

const queriesOut = process.env.VELLUMKITE_LIST_QUERIES;
if (queriesOut) {
  const statementOf = async (search: string) => {
    db.statements.length = 0;
    await listCaptureItems(db, search);
    return db.statements[0].query;
  };
  writeFileSync(queriesOut, JSON.stringify({ twoTerms: await statementOf(common), none: await statementOf("") }));
}

const fifty = partOf(50, 20, "2025-06-01T00:00:00.000Z");
console.log(`50-block part: ${JSON.stringify([fifty]).length} bytes of tree_json`);
await time("saveCapture, one part of 50 blocks", 50, () => saveCapture(db, [fifty], "plain"));
