// Runs the product's structuring of a capture (its requests, validation and attempts) on
// the block corpus with a real model and scores the blocks against the markup's truth.
// Each model answer is kept in a cache (bench/modelCache.ts), so a rerun only asks what
// changed. bench/structuring-quality.sh is the usual way in.
//
// Run from the ui folder:
//   npx vite-node ../bench/structuring-quality.ts -- CORPUS MODEL.gguf NAME SOURCE CACHE OUT.json
// SOURCE is "truth" (the markup's lines and boxes) or "ocr" (CACHE/ocr/CASE.json, the
// product's recognition of CASE.png). MODEL.gguf "draft" scores the layout draft instead of
// a model: no inference program runs, and the one "attempt" is the draft's own. LLAMA_BIN names the inference program, THREADS its
// thread count (2), SHARD "i/n" takes every n-th case from the i-th.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Block, InputLine, OcrLine } from "../ui/shared/types";
import { blockText } from "../ui/structuring/blockContent";
import { StructureError } from "../ui/structuring/errors";
import { toInputLines } from "../ui/structuring/inputLines";
import { stripEndOfText, type ModelRequest } from "../ui/structuring/modelRequest";
import { structureCapture } from "../ui/structuring/structureLines";
import { toBlockLine } from "../ui/structuring/resolveBlocks";
import { validateStructure } from "../ui/structuring/validateStructure";
import { layoutDraft } from "../ui/structuring/layoutDraft";
import { cachedRunner, type CachedAnswer, type Timing } from "./modelCache";

interface TruthBlock {
  type: Block["type"];
  level?: 1 | 2 | 3;
  ordered?: boolean;
  lineIds: number[];
  rows?: number[][];
}

interface TruthCase {
  name: string;
  class: string;
  lines: { text: string; box: { x: number; y: number; w: number; h: number } }[];
  blocks: TruthBlock[];
  dropped: number[];
}

const [corpus, modelPath, modelName, source, cacheRoot, outPath] = process.argv.slice(2).filter((a) => a !== "--");
if (!outPath || (source !== "truth" && source !== "ocr")) {
  throw new Error("usage: structuring-quality.ts CORPUS MODEL.gguf NAME truth|ocr CACHE OUT.json");
}
const [shardIndex, shardCount] = (process.env.SHARD ?? "0/1").split("/").map(Number);
const draftOnly = modelPath === "draft";
const runModel: (request: ModelRequest) => CachedAnswer = draftOnly
  ? () => {
      throw new Error("the draft asks no model");
    }
  : cachedRunner({
      modelPath,
      modelName,
      cacheRoot,
      llamaBin: process.env.LLAMA_BIN ?? "llama-completion",
      threads: process.env.THREADS ?? "2",
    });

/** 1 - edit distance / longer length, on code points. */
function similarity(a: string, b: string): number {
  const x = [...a];
  const y = [...b];
  if (x.length === 0 && y.length === 0) return 1;
  return 1 - editDistance(x, y) / Math.max(x.length, y.length);
}

function editDistance(x: readonly string[], y: readonly string[]): number {
  let previous = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i++) {
    const current = [i];
    for (let j = 1; j <= y.length; j++) {
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    }
    previous = current;
  }
  return previous[y.length];
}

function truthBlocks(truth: TruthCase): Block[] {
  const inputs = truth.lines.map((line, id) => ({ id, text: line.text, box: line.box, confidence: null }));
  return truth.blocks.map((block) => {
    const lines = block.lineIds.map((id) => toBlockLine(inputs[id]));
    const made: Block = { type: block.type, lines };
    if (block.level) made.level = block.level;
    if (block.ordered !== undefined) made.ordered = block.ordered;
    if (block.rows) made.rows = block.rows.map((row) => row.map((id) => toBlockLine(inputs[id])));
    return made;
  });
}

function sameShape(out: Block, truth: Block): boolean {
  if (out.type !== truth.type) return false;
  if (out.type === "heading" && out.level !== truth.level) return false;
  if (out.type === "list" && Boolean(out.ordered) !== Boolean(truth.ordered)) return false;
  if (out.type === "table") {
    const a = out.rows ?? [];
    const b = truth.rows ?? [];
    if (a.length !== b.length || a.some((row, i) => row.length !== b[i].length)) return false;
  }
  return true;
}

/** Output blocks matched to true blocks, each true block at most once: which of each found a partner. */
function matchBlocks(out: readonly Block[], truth: readonly Block[]): { out: boolean[]; truth: boolean[] } {
  const used = truth.map(() => false);
  const found = out.map((block) => {
    const text = blockText(block);
    const index = truth.findIndex((candidate, i) => !used[i] && sameShape(block, candidate) && similarity(text, blockText(candidate)) >= 0.9);
    if (index < 0) return false;
    used[index] = true;
    return true;
  });
  return { out: found, truth: used };
}

function inputLinesFor(truth: TruthCase): InputLine[] {
  if (source === "truth") {
    return truth.lines.map((line, id) => ({ id, text: line.text, box: line.box, confidence: null }));
  }
  const recognised = JSON.parse(readFileSync(join(cacheRoot, "ocr", `${truth.name}.json`), "utf8")) as { lines: OcrLine[] };
  return toInputLines(recognised.lines);
}

const cases = readdirSync(corpus)
  .filter((name) => name.endsWith(".blocks.json"))
  .sort()
  .filter((_, i) => i % shardCount === shardIndex)
  .map((name) => JSON.parse(readFileSync(join(corpus, name), "utf8")) as TruthCase);

const results = [];
for (const truth of cases) {
  const lines = inputLinesFor(truth);
  const attempts: { valid: boolean; error: string | null; timing: Timing }[] = [];
  // The product's capture path; each request's own verdict is recorded on the way.
  const ask = (request: ModelRequest, convert: (text: string) => string): string => {
    const ran = runModel(request);
    const record = { valid: false, error: null as string | null, timing: ran.timing };
    attempts.push(record);
    if (ran.exitCode !== 0) {
      record.error = `runner: inference program exited with ${ran.exitCode}`;
      throw new Error(record.error);
    }
    const answer = convert(stripEndOfText(ran.output));
    try {
      validateStructure(lines, answer);
      record.valid = true;
    } catch (error) {
      record.error = error instanceof StructureError ? `${error.code}: ${error.message}` : String(error);
    }
    return answer;
  };
  let blocks: Block[] = [];
  let failure: string | null = null;
  try {
    if (draftOnly) {
      const started = process.hrtime.bigint();
      const draft = layoutDraft(lines);
      const wall = Number(process.hrtime.bigint() - started) / 1e9;
      blocks = draft.blocks;
      const split = draft.splitLineIds.length > 0 ? `split into lines: ${draft.splitLineIds.join(",")}` : null;
      attempts.push({ valid: true, error: split, timing: { wall, load: null, prompt: null, answer: null, promptTokens: null, answerTokens: null } });
    } else {
      const run = async (request: ModelRequest) => ask(request, (text) => text);
      blocks = (await structureCapture(lines, "linux", { id: modelName, version: "bench" }, run)).blocks;
    }
  } catch (error) {
    failure = String((error as { cause?: unknown }).cause ?? error);
  }
  const expected = truthBlocks(truth);
  const matched = matchBlocks(blocks, expected);
  const outText = blocks.map(blockText).join("\n");
  const trueText = expected.map(blockText).join("\n");
  const cer = editDistance([...trueText], [...outText]) / Math.max(1, [...trueText].length);
  results.push({
    name: truth.name,
    class: truth.class,
    lines: lines.length,
    validAt: attempts.findIndex((a) => a.valid) + 1 || null,
    attempts,
    failure,
    cer,
    outBlocks: blocks.map((b, i) => ({ type: b.type, level: b.level, ordered: b.ordered, lines: b.lines.length, matched: matched.out[i] })),
    trueBlocks: expected.map((b) => b.type),
    trueMatched: matched.truth,
  });
  process.stderr.write(`${modelName} ${source} ${truth.name}: ${failure ? "failed" : `valid at ${attempts.findIndex((a) => a.valid) + 1}`}\n`);
}
writeFileSync(outPath, JSON.stringify({ model: modelName, source, results }, null, 1));
