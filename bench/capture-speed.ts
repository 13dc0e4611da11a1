// One capture's road from drag release to the clipboard, timed step by step in the order
// the overlay runs them, for each screen of the block corpus: the host's recognition of
// the region (bench_capture_ocr: the picture in memory, recognised on a worker thread, as
// the capture command does it), then the page's own modules on the recognised lines, on
// real SQLite (sql.js with the host's migrations) and a clipboard that notes when it is
// written (the region kept as a setting first, the settings read before saving). Two paths:
//   today:   recognition, the model's answer with plain decoding, validated, saved,
//            rendered in the default format and copied;
//   checked: recognition, the layout draft saved, rendered and copied at once, then the
//            model's answer checked against the draft (temperature-0 requests only; a
//            warmer retry samples plainly) and validated; the same request is also run with
//            plain decoding by the same program, which the checked answer must equal.
// Model runs come from bench/timedLlama.ts (cached per model, program and request; their
// timings replayed from the cache). Also plain `tesseract` (eng, one thread) on the same
// picture. Writes one record per screen to OUT.json; bench/capture-speed.sh is the way in.
// Left out: the overlay's own event handling, the passing of commands and answers between
// page and host, the system clipboard's own work once it is handed the text, and on the
// checked path the hand-over of the check to the background page that runs it.
//
// Run from the ui folder:
//   npx vite-node ../bench/capture-speed.ts -- CORPUS MODEL.gguf NAME CACHE OUT.json
// Environment: TODAY_BIN and CHECKED_BIN (the inference programs; CHECKED_BIN empty: no
// checked runs), TODAY_UI and CHECKED_UI (folders with another revision's ui/structuring and
// ui/shared: each path's request and draft as that revision builds them; default this
// revision's), DRAFT_FLAG (the checked
// program's draft-file option), THREADS (2),
// SHARD "i/n", OCR_TIMER (the bench_capture_ocr program), REPEATS (recognition and
// tesseract runs per screen, the median kept; 3), ORACLE=1 (also check against the
// model's own plain answer as the draft).
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { ClipboardWriter } from "../ui/render/copyCaptures";
import { copyCaptures } from "../ui/render/copyCaptures";
import type { InputLine, OcrLine, Part } from "../ui/shared/types";
import { makePart } from "../ui/structuring/counts";
import { toInputLines } from "../ui/structuring/inputLines";
import { layoutDraft } from "../ui/structuring/layoutDraft";
import { stripEndOfText, type ModelRequest } from "../ui/structuring/modelRequest";
import { structureCapture, type ModelIdentity } from "../ui/structuring/structureLines";
import { getCapture, saveCapture } from "../ui/store/captures";
import type { Database } from "../ui/store/database";
import { readSettings, writeSetting } from "../ui/store/settings";
import { openTestDatabase } from "../ui/store/testDatabase";
import { TimedLlama, type TimedRun } from "./timedLlama";

const [corpus, modelPath, modelName, cacheRoot, outPath] = process.argv.slice(2).filter((a) => a !== "--");
if (!outPath) throw new Error("usage: capture-speed.ts CORPUS MODEL.gguf NAME CACHE OUT.json");
const [shardIndex, shardCount] = (process.env.SHARD ?? "0/1").split("/").map(Number);
const repeats = Number(process.env.REPEATS ?? "3");
const threads = process.env.THREADS ?? "2";
const ocrTimer = process.env.OCR_TIMER ?? "bench_capture_ocr";
const today = new TimedLlama({ program: process.env.TODAY_BIN ?? "llama-completion", modelPath, modelName, cacheRoot, threads });
const checkedBin = process.env.CHECKED_BIN ?? "";
const checked = checkedBin
  ? new TimedLlama({ program: checkedBin, modelPath, modelName, cacheRoot, threads, draftFlag: process.env.DRAFT_FLAG ?? "--draft-file" })
  : null;
const FORMAT = "plain"; // the default format
const oracle = process.env.ORACLE === "1";
// Each path's structuring: the page's modules of another revision (TODAY_UI, CHECKED_UI: a
// folder holding that revision's ui/structuring and ui/shared), or this revision's.
type StructureCapture = (lines: InputLine[], os: string, model: ModelIdentity, run: (request: ModelRequest) => Promise<string>) => Promise<Part>;
type LayoutDraftOf = (lines: readonly InputLine[]) => { answer: string; blocks: Part["blocks"]; splitLineIds: number[] };
async function structuringOf(folder: string | undefined): Promise<{ structureCapture: StructureCapture; layoutDraft: LayoutDraftOf }> {
  if (!folder) return { structureCapture, layoutDraft };
  const structure = (await import(join(folder, "ui/structuring/structureLines.ts"))) as { structureCapture: StructureCapture };
  const draft = (await import(join(folder, "ui/structuring/layoutDraft.ts"))) as { layoutDraft?: LayoutDraftOf };
  return { structureCapture: structure.structureCapture, layoutDraft: draft.layoutDraft ?? layoutDraft };
}
const todayStructure = (await structuringOf(process.env.TODAY_UI)).structureCapture;
const checkedStructuring = await structuringOf(process.env.CHECKED_UI);
const MODEL = { id: modelName, version: "bench" };

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

const seconds = (since: number) => (performance.now() - since) / 1000;

/** Notes when the first write reaches the clipboard, and what it held. */
function noteClipboard(): ClipboardWriter & { writtenAt: number | null; text: string | null } {
  const clipboard = {
    writtenAt: null as number | null,
    text: null as string | null,
    writeText: async (text: string) => {
      clipboard.writtenAt ??= performance.now();
      clipboard.text ??= text;
    },
    writeHtml: async (_html: string, text: string) => {
      clipboard.writtenAt ??= performance.now();
      clipboard.text ??= text;
    },
  };
  return clipboard;
}

/** What the overlay does before it asks the host to read the region: it keeps the region. */
async function keepRegion(db: Database): Promise<void> {
  await writeSetting(db, "lastRegion", JSON.stringify({ x: 10, y: 10, w: 600, h: 300, viewW: 1280, viewH: 800 }));
}

/**
 * Reads the settings, saves the part as a new entry, reads it back and copies it in the
 * default format, as the overlay does. The page opens its database before recognition
 * starts, so opening it is not timed.
 */
async function saveAndCopy(db: Database, part: Part, clipboard: ClipboardWriter): Promise<void> {
  await readSettings(db, "linux");
  const id = await saveCapture(db, [part], FORMAT);
  const saved = await getCapture(db, id);
  if (!saved) throw new Error("the saved entry is gone");
  const copy = await copyCaptures([saved], FORMAT, "cleaned", clipboard);
  if (!copy.copied) throw new Error(copy.message);
}

interface Attempt {
  request: ModelRequest;
  temperature: string;
  drafted: boolean;
  run: TimedRun;
}

/**
 * The product's runner over one program; the time spent inside runs is kept apart. With
 * `checking` the request's own draft goes with it (the product sends one at temperature 0
 * only); without, the request is decoded plainly whatever it carries.
 */
function runnerFor(llama: TimedLlama, attempts: Attempt[], inRuns: { seconds: number }, checking: boolean) {
  return async (request: ModelRequest): Promise<string> => {
    const temperature = request.args[request.args.indexOf("--temp") + 1];
    const draft = checking ? request.draft : undefined;
    const started = performance.now();
    if (!llama.cached(request, draft)) process.stderr.write(`  running the model (${draft === undefined ? "plain" : "checked"}, temp ${temperature})\n`);
    const run = await llama.run(request, draft);
    inRuns.seconds += seconds(started);
    attempts.push({ request, temperature, drafted: draft !== undefined, run });
    if (run.exitCode !== 0) throw new Error(`the inference program exited with ${run.exitCode}: ${run.log.slice(-500)}`);
    return run.output;
  };
}

function tesseractSeconds(png: string): number {
  const times: number[] = [];
  for (let i = 0; i < repeats; i++) {
    const started = performance.now();
    const ran = spawnSync("tesseract", [png, "stdout", "-l", "eng"], { env: { ...process.env, OMP_THREAD_LIMIT: "1" }, encoding: "utf8" });
    times.push(seconds(started));
    if (ran.status !== 0) throw new Error(`tesseract failed on ${png}: ${ran.stderr}`);
  }
  return median(times);
}

function recognise(png: string): { seconds: number; lines: OcrLine[] } {
  const ran = spawnSync(ocrTimer, [String(repeats), png], { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
  if (ran.status !== 0) throw new Error(`recognition failed on ${png}: ${ran.stderr}`);
  const parsed = JSON.parse(ran.stdout) as { seconds: number[]; result: { lines: OcrLine[] } };
  return { seconds: median(parsed.seconds), lines: parsed.result.lines };
}

const sum = (attempts: readonly Attempt[], pick: (run: TimedRun) => number) => attempts.reduce((total, a) => total + pick(a.run), 0);
/**
 * A run's answer phase, measured alike for every program: from the end of its prompt to its
 * exit. A plain run's prompt ends where its first answer byte appears; a checked run may
 * print its first byte only after checking a batch of its draft, so its prompt is taken to
 * end where the plain run of the same request by the same program printed its first byte
 * (`lead`). The program's own figure is kept beside it.
 */
const answerPhase = (run: TimedRun, lead?: number) => run.wall - (lead ?? run.firstByte ?? run.wall);

const names = readdirSync(corpus)
  .filter((name) => name.endsWith(".blocks.json"))
  .map((name) => name.slice(0, -".blocks.json".length))
  .sort()
  .filter((_, i) => i % shardCount === shardIndex);

const results = [];
for (const [index, name] of names.entries()) {
  process.stderr.write(`${modelName} ${name} (${index + 1} of ${names.length} in this shard)\n`);
  const png = join(corpus, `${name}.png`);
  const recognised = recognise(png);
  const tesseract = tesseractSeconds(png);
  const lines = toInputLines(recognised.lines);
  const record: Record<string, unknown> = { name, lines: lines.length, ocr: recognised.seconds, tesseract };

  // Today: the model's answer before anything is copied.
  const todayAttempts: Attempt[] = [];
  const todayRuns = { seconds: 0 };
  const todayClipboard = noteClipboard();
  const [todayDb, draftDb] = await Promise.all([openTestDatabase(), openTestDatabase()]);
  let started = performance.now();
  let todayFailure: string | null = null;
  try {
    await keepRegion(todayDb);
    const part = await todayStructure(lines, "linux", MODEL, runnerFor(today, todayAttempts, todayRuns, false));
    await saveAndCopy(todayDb, part, todayClipboard);
  } catch (error) {
    todayFailure = String((error as { cause?: unknown }).cause ?? error);
  }
  const todaySteps = seconds(started) - todayRuns.seconds;
  const todayModel = sum(todayAttempts, (run) => run.wall);
  record.today = {
    failure: todayFailure,
    steps: todaySteps,
    attempts: todayAttempts.map((a) => ({ temperature: a.temperature, ...summary(a.run) })),
    firstCopy: todayFailure ? null : recognised.seconds + todaySteps + todayModel,
    answerPhase: sum(todayAttempts, (run) => answerPhase(run)),
    modelWall: todayModel,
  };

  // Checked: the draft copied at once, then the model's checked answer.
  const draftClipboard = noteClipboard();
  started = performance.now();
  await keepRegion(draftDb);
  const draft = checkedStructuring.layoutDraft(lines);
  const draftPart = makePart(draft.blocks, { capturedAt: new Date().toISOString(), os: "linux", modelId: "draft", modelVersion: "draft" });
  await saveAndCopy(draftDb, draftPart, draftClipboard);
  const draftSteps = (draftClipboard.writtenAt! - started) / 1000;
  const firstCopy = recognised.seconds + draftSteps;
  const checkedRecord: Record<string, unknown> = { draftSteps, firstCopy, splitLines: draft.splitLineIds.length };
  if (checked) {
    const attempts: Attempt[] = [];
    const inRuns = { seconds: 0 };
    let failure: string | null = null;
    started = performance.now();
    try {
      await checkedStructuring.structureCapture(lines, "linux", MODEL, runnerFor(checked, attempts, inRuns, true));
    } catch (error) {
      failure = String((error as { cause?: unknown }).cause ?? error);
    }
    const steps = seconds(started) - inRuns.seconds;
    const modelWall = sum(attempts, (run) => run.wall);
    const checkedFirst = attempts[0]?.run;
    // Plain decoding of the very request the check answered, by the same program: what the
    // checked answer must equal byte for byte.
    const plainFirst = attempts[0]?.drafted ? await checked.run(attempts[0].request) : undefined;
    const lead = plainFirst ? (plainFirst.firstByte ?? plainFirst.wall) : undefined;
    Object.assign(checkedRecord, {
      failure,
      steps,
      attempts: attempts.map((a) => ({ temperature: a.temperature, checking: a.drafted, ...summary(a.run) })),
      answerPhase: attempts.reduce((total, a, i) => total + answerPhase(a.run, i === 0 && a.drafted ? lead : undefined), 0),
      modelWall,
      toAnswer: failure ? null : firstCopy + steps + modelWall,
      plain: plainFirst ? summary(plainFirst) : null,
      identical: plainFirst && checkedFirst ? stripEndOfText(plainFirst.output) === stripEndOfText(checkedFirst.output) : null,
      plainAnswer: plainFirst ? stripEndOfText(plainFirst.output) : null,
      checkedAnswer: checkedFirst ? stripEndOfText(checkedFirst.output) : null,
      draftAnswer: draft.answer,
    });
    // What checking gives when the draft is the model's own answer: the bound that the
    // layout draft's agreement with the model decides how near it comes to.
    if (oracle && plainFirst && plainFirst.exitCode === 0) {
      const run = await checked.run(attempts[0].request, stripEndOfText(plainFirst.output));
      checkedRecord.oracle = {
        ...summary(run),
        answerPhase: answerPhase(run, lead),
        toAnswer: firstCopy + steps + run.wall,
        identical: stripEndOfText(run.output) === stripEndOfText(plainFirst.output),
      };
    }
    // The prompt, for the scores at the parting (bench/logit_probe.cpp).
    if (checkedRecord.identical === false) {
      const { prompt, prefixLength, schema } = attempts[0].request;
      Object.assign(checkedRecord, { prompt, prefix: prompt.slice(0, prefixLength ?? 0), schema });
    }
  }
  record.checked = checkedRecord;
  results.push(record);
  writeFileSync(outPath, JSON.stringify({ model: modelName, checkedProgram: Boolean(checked), results }, null, 1));
}
writeFileSync(outPath, JSON.stringify({ model: modelName, checkedProgram: Boolean(checked), results }, null, 1));

function summary(run: TimedRun) {
  return {
    exitCode: run.exitCode,
    wall: run.wall,
    firstByte: run.firstByte,
    promptTokens: run.promptTokens,
    answerTokens: run.answerTokens,
    answerPhaseTokens: run.answerPhaseTokens,
    ownAnswerPhase: run.answerPhase,
    reusedTokens: run.reusedTokens,
    drafted: run.drafted,
    accepted: run.accepted,
    nearTies: run.nearTies ?? [],
  };
}
