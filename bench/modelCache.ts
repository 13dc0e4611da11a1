// Model requests for the quality benchmarks: one run of the inference program per request
// with the product's own arguments (plus --repack and a thread count, as the host runs it),
// the answer kept on disk keyed by the model file and the exact request, so a rerun only
// asks what changed. Times come from the program's own report: prompt and answer, with
// their token counts; "load" is the rest of the run's wall time (start, model, exit).
import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { ModelRequest } from "../ui/structuring/modelRequest";

export interface Timing {
  wall: number;
  load: number | null;
  prompt: number | null;
  answer: number | null;
  promptTokens: number | null;
  answerTokens: number | null;
}

export interface CachedAnswer {
  output: string;
  exitCode: number;
  timing: Timing;
}

export interface CachedRunnerOptions {
  modelPath: string;
  modelName: string;
  cacheRoot: string;
  llamaBin: string;
  threads: string;
}

function milliseconds(log: string, label: string): { ms: number; count: number } | null {
  const found = new RegExp(`common_perf_print:\\s+${label}\\s*=\\s*([0-9.]+) ms(?: /\\s*([0-9]+))?`).exec(log);
  return found ? { ms: Number(found[1]), count: Number(found[2] ?? 0) } : null;
}

export function cachedRunner(options: CachedRunnerOptions): (request: ModelRequest) => CachedAnswer {
  // The model file named by its size and modification time: enough to tell two files
  // apart here without hashing gigabytes on every run.
  const stat = statSync(options.modelPath);
  const identity = `${options.modelName}:${stat.size}:${stat.mtimeMs}`;
  const folder = join(options.cacheRoot, "answers", options.modelName);
  mkdirSync(folder, { recursive: true });
  return (request) => {
    const key = createHash("sha256").update(JSON.stringify([identity, request.prompt, request.schema, request.args])).digest("hex");
    const cached = join(folder, `${key}.json`);
    if (existsSync(cached)) return JSON.parse(readFileSync(cached, "utf8")) as CachedAnswer;
    const work = join(options.cacheRoot, "work", `${process.pid}`);
    mkdirSync(work, { recursive: true });
    writeFileSync(join(work, "prompt.txt"), request.prompt);
    writeFileSync(join(work, "schema.json"), request.schema);
    const started = performance.now();
    const ran = spawnSync(
      options.llamaBin,
      ["-m", options.modelPath, "-f", join(work, "prompt.txt"), "-jf", join(work, "schema.json"), ...request.args, "--repack", "-t", options.threads],
      { encoding: "utf8", maxBuffer: 64 * 1024 * 1024, timeout: 900_000 },
    );
    const wall = (performance.now() - started) / 1000;
    const log = ran.stderr ?? "";
    const prompt = milliseconds(log, "prompt eval time");
    const answer = milliseconds(log, "eval time");
    const result: CachedAnswer = {
      output: ran.stdout ?? "",
      exitCode: ran.status ?? -1,
      timing: {
        wall,
        load: prompt && answer ? wall - prompt.ms / 1000 - answer.ms / 1000 : null,
        prompt: prompt ? prompt.ms / 1000 : null,
        answer: answer ? answer.ms / 1000 : null,
        promptTokens: prompt ? prompt.count : null,
        answerTokens: answer ? answer.count : null,
      },
    };
    if (result.exitCode === 0) writeFileSync(cached, JSON.stringify(result));
    return result;
  };
}
