// Random fuzzing of the document readers in Node: every target of
// ui/documents/fuzz/targets.ts gets its share of MINUTES, feeding mutations of its seeds
// (and of earlier findings) to the reader in a worker thread with a memory cap. A fault
// (an exception that is no document error, text far beyond what the file could hold), a
// hang past HANG_SECONDS or the memory cap becomes a finding: shortened while it still
// fails the same way (hangs and memory as they are), and written to
// ui/documents/fuzz/findings/TARGET/, which the replay test reads from then on.
// Bundled and run by bench/fuzz.sh: node fuzz-node.mjs MINUTES [SEED].
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { isMainThread, parentPort, Worker, workerData } from "node:worker_threads";
import { nodePdfLibrary } from "../ui/documents/pdf.fixture";
import { FuzzFault, runTarget, TARGET_NAMES, type TargetName } from "../ui/documents/fuzz/targets";
import { mutate, seededRandom } from "./fuzz-mutate";

const HANG_SECONDS = Number(process.env.HANG_SECONDS ?? 20);
const MEMORY_MB = Number(process.env.FUZZ_MEMORY_MB ?? 2048);
const fuzzFolder = process.env.FUZZ_FOLDER ?? "";

interface Job {
  target: TargetName;
  seed: number;
  until: number;
}

type Report =
  | { type: "start"; input: Uint8Array }
  | { type: "done"; outcome: string }
  | { type: "fault"; input: Uint8Array; message: string };

function inputsOf(target: TargetName): Uint8Array[] {
  const inputs: Uint8Array[] = [];
  for (const folder of ["corpus", "findings"]) {
    const dir = path.join(fuzzFolder, folder, target);
    if (!existsSync(dir)) continue;
    for (const name of readdirSync(dir).sort()) inputs.push(new Uint8Array(readFileSync(path.join(dir, name))));
  }
  return inputs;
}

async function faultOf(target: TargetName, input: Uint8Array): Promise<string | null> {
  try {
    await runTarget(target, input, nodePdfLibrary);
    return null;
  } catch (error) {
    return error instanceof FuzzFault ? error.message : `the target itself failed: ${String(error)}`;
  }
}

/** Drops runs of the input while it still fails the same way, a bounded number of times. */
async function shorten(target: TargetName, input: Uint8Array, message: string): Promise<Uint8Array> {
  const kind = message.split(":")[0];
  let best = input;
  for (let size = Math.max(1, Math.floor(best.length / 2)); size >= 1 && best.length > 1; size = Math.floor(size / 2)) {
    for (let at = 0; at + size <= best.length; ) {
      const shorter = new Uint8Array([...best.subarray(0, at), ...best.subarray(at + size)]);
      const fault = await faultOf(target, shorter);
      if (fault !== null && fault.split(":")[0] === kind) best = shorter;
      else at += size;
    }
  }
  return best;
}

async function work(job: Job): Promise<void> {
  const random = seededRandom(job.seed);
  const inputs = inputsOf(job.target);
  const port = parentPort;
  if (!port || inputs.length === 0) return;
  const send = (report: Report) => port.postMessage(report);
  while (Date.now() < job.until) {
    const input = mutate(inputs[Math.floor(random() * inputs.length)], random, inputs);
    send({ type: "start", input });
    const fault = await faultOf(job.target, input);
    if (fault === null) {
      send({ type: "done", outcome: "clean" });
    } else {
      send({ type: "fault", input: await shorten(job.target, input, fault), message: fault });
    }
  }
}

/** Faults already kept in this run, by target and message (numbers aside): one fixture each. */
const keptFaults = new Set<string>();

function keep(target: TargetName, input: Uint8Array, why: string): void {
  const key = `${target} ${why.replace(/\d+/g, "#")}`;
  if (keptFaults.has(key)) return;
  keptFaults.add(key);
  const dir = path.join(fuzzFolder, "findings", target);
  mkdirSync(dir, { recursive: true });
  const name = `${createHash("sha1").update(input).digest("hex").slice(0, 12)}.bin`;
  const file = path.join(dir, name);
  const isNew = !existsSync(file);
  if (isNew) writeFileSync(file, input);
  console.log(`${isNew ? "new" : "known"} finding ${target}/${name} (${input.length} bytes): ${why}`);
}

interface Tally {
  inputs: number;
  faults: number;
  hangs: number;
  memory: number;
}

/** Runs one target until `until`, restarting its worker after a hang or the memory cap. */
function fuzzTarget(target: TargetName, until: number, seed: number, tally: Tally): Promise<void> {
  return new Promise((resolve) => {
    let current: { input: Uint8Array; since: number } | null = null;
    let round = 0;
    const start = () => {
      if (Date.now() >= until) {
        resolve();
        return;
      }
      const worker = new Worker(new URL(import.meta.url), {
        workerData: { target, seed: seed + round++ * 7919, until } satisfies Job,
        resourceLimits: { maxOldGenerationSizeMb: MEMORY_MB },
      });
      const watchdog = setInterval(() => {
        if (current && Date.now() - current.since > HANG_SECONDS * 1000) {
          tally.hangs++;
          keep(target, current.input, `no answer within ${HANG_SECONDS} s`);
          current = null;
          void worker.terminate();
        }
      }, 250);
      worker.on("message", (report: Report) => {
        if (report.type === "start") {
          tally.inputs++;
          current = { input: report.input, since: Date.now() };
        } else {
          if (report.type === "fault") {
            tally.faults++;
            keep(target, report.input, report.message);
          }
          current = null;
        }
      });
      worker.on("error", (error) => {
        if (current) {
          tally.memory++;
          keep(target, current.input, `the worker ended: ${error.message}`);
          current = null;
        }
      });
      worker.on("exit", () => {
        clearInterval(watchdog);
        start();
      });
    };
    start();
  });
}

async function main(): Promise<void> {
  const minutes = Number(process.argv[2] ?? 1);
  const seed = Number(process.argv[3] ?? Date.now() % 1_000_000);
  const share = (minutes * 60_000) / TARGET_NAMES.length;
  console.log(`Node fuzzing: ${minutes} min over ${TARGET_NAMES.length} targets, seed ${seed}`);
  let all: Tally = { inputs: 0, faults: 0, hangs: 0, memory: 0 };
  for (const target of TARGET_NAMES) {
    const tally: Tally = { inputs: 0, faults: 0, hangs: 0, memory: 0 };
    await fuzzTarget(target, Date.now() + share, seed, tally);
    console.log(`  ${target}: ${tally.inputs} inputs, ${tally.faults} faults, ${tally.hangs} hangs, ${tally.memory} over memory`);
    all = { inputs: all.inputs + tally.inputs, faults: all.faults + tally.faults, hangs: all.hangs + tally.hangs, memory: all.memory + tally.memory };
  }
  console.log(`Node total: ${all.inputs} inputs, ${all.faults} faults, ${all.hangs} hangs, ${all.memory} over memory`);
}

if (isMainThread) {
  void main();
} else {
  void work(workerData as Job);
}
