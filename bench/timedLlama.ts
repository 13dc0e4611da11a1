// Timed runs of the inference program as the host makes them for a capture: the product's
// request, written to prompt and schema files, run from the saved state of the prompt's
// shared prefix (made once, the host's way: the prefix alone, one token, the state saved),
// with the host's load flag and a fixed thread count. A run may carry a draft answer,
// written to a third file and named with the checked program's draft option. Each run's
// answer and timings are kept on disk per model, program and exact request, so a rerun
// only runs what changed.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import type { ModelRequest } from "../ui/structuring/modelRequest";

export interface TimedRun {
  output: string;
  exitCode: number;
  /** Start of the program to its exit, in seconds. */
  wall: number;
  /** Start to the first byte of the answer on standard output; null when it printed none. */
  firstByte: number | null;
  /** Prompt tokens evaluated in this run (after the saved prefix), as the program reports them. */
  promptTokens: number | null;
  /** Single-token evaluations while answering, as the program reports them. */
  answerTokens: number | null;
  /** Tokens taken from the saved prefix state. */
  reusedTokens: number | null;
  /** Draft tokens offered and accepted, when the program reports them. */
  drafted: number | null;
  accepted: number | null;
  /**
   * The program's own answer phase (first sampled token to the end) and the answer's tokens,
   * when it reports them; null from a program that does not.
   */
  answerPhase: number | null;
  answerPhaseTokens: number | null;
  /** The checked program's notes of each near tie between its choice and a rival. */
  nearTies: string[];
  /** The program's standard error, kept for the evidence of a difference. */
  log: string;
}

export interface TimedLlamaOptions {
  program: string;
  modelPath: string;
  modelName: string;
  cacheRoot: string;
  threads: string;
  /** The option that names a draft file, for programs that take one. */
  draftFlag?: string;
}

const LOAD_ARGS = ["--repack"];

function sha256(parts: unknown): string {
  return createHash("sha256").update(JSON.stringify(parts)).digest("hex");
}

/** The program and the libraries it loads from beside it: llama.cpp's and ggml's. */
export function programIdentity(program: string): string {
  const folder = dirname(program);
  const hash = createHash("sha256").update(readFileSync(program));
  const loaded = /^(?:libllama-completion-impl|libllama|libllama-common|libggml[\w-]*)\.so(?:\.|$)/;
  for (const name of readdirSync(folder).filter((n) => loaded.test(n)).sort()) {
    hash.update(name).update(readFileSync(join(folder, name)));
  }
  return hash.digest("hex");
}

function perf(log: string, label: string): { ms: number; count: number } | null {
  const found = new RegExp(`common_perf_print:\\s+${label}\\s*=\\s*([0-9.]+) ms(?: /\\s*([0-9]+))?`).exec(log);
  return found ? { ms: Number(found[1]), count: Number(found[2] ?? 0) } : null;
}

function firstNumber(log: string, pattern: RegExp): number | null {
  const found = pattern.exec(log);
  return found ? Number(found[1]) : null;
}

// How the checked program reports its drafts, and each near tie it met on the way.
const DRAFTED = /checked decoding: drafted = ([0-9]+) tokens/;
const ACCEPTED = /checked decoding: drafted = [0-9]+ tokens, accepted = ([0-9]+) tokens/;
const NEAR_TIE = /checked decoding: near tie at output token .*/g;

interface Spawned {
  stdout: string;
  stderr: string;
  exitCode: number;
  wall: number;
  firstByte: number | null;
}

function timedSpawn(program: string, args: string[], timeoutMs: number): Promise<Spawned> {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    let firstByte: number | null = null;
    const out: Buffer[] = [];
    const err: Buffer[] = [];
    const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"], cwd: dirname(program) });
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.stdout.on("data", (chunk: Buffer) => {
      if (firstByte === null) firstByte = (performance.now() - started) / 1000;
      out.push(chunk);
    });
    child.stderr.on("data", (chunk: Buffer) => err.push(chunk));
    child.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on("close", (code) => {
      clearTimeout(timer);
      resolve({
        stdout: Buffer.concat(out).toString("utf8"),
        stderr: Buffer.concat(err).toString("utf8"),
        exitCode: code ?? -1,
        wall: (performance.now() - started) / 1000,
        firstByte,
      });
    });
  });
}

function contextSize(args: readonly string[]): string {
  const at = args.indexOf("-c");
  return at >= 0 ? (args[at + 1] ?? "") : "";
}

export class TimedLlama {
  private readonly identity: string;
  private readonly program: string;
  private readonly answers: string;
  private readonly states: string;
  private readonly work: string;

  constructor(private readonly options: TimedLlamaOptions) {
    // The model file named by its size and modification time: enough to tell two files
    // apart here without hashing gigabytes on every run.
    const stat = statSync(options.modelPath);
    this.identity = `${options.modelName}:${stat.size}:${stat.mtimeMs}`;
    this.program = programIdentity(options.program);
    this.answers = join(options.cacheRoot, "speed", "answers", options.modelName);
    this.states = join(options.cacheRoot, "speed", "prefix-states");
    this.work = join(options.cacheRoot, "speed", "work", `${process.pid}`);
    for (const folder of [this.answers, this.states, this.work]) mkdirSync(folder, { recursive: true });
  }

  /** Whether a run with this request and draft is on disk already. */
  cached(request: ModelRequest, draft?: string): boolean {
    return existsSync(this.answerFile(request, draft));
  }

  private answerFile(request: ModelRequest, draft?: string): string {
    const key = sha256([this.identity, this.program, this.options.threads, request.prompt, request.schema, request.args, request.prefixLength ?? 0, draft ?? null]);
    return join(this.answers, `${key}.json`);
  }

  private baseArgs(promptFile: string, schemaFile: string, request: ModelRequest): string[] {
    return ["-m", this.options.modelPath, "-f", promptFile, "-jf", schemaFile, ...request.args, ...LOAD_ARGS, "-t", this.options.threads];
  }

  /** The saved state of the request's prefix, made first if there is none. */
  private async prefixState(request: ModelRequest): Promise<string | null> {
    const prefix = request.prompt.slice(0, request.prefixLength ?? 0);
    if (prefix.length === 0) return null;
    const state = join(this.states, `${sha256([this.identity, this.program, contextSize(request.args), prefix])}.state`);
    if (existsSync(state)) return state;
    const promptFile = join(this.work, "prefix.txt");
    const schemaFile = join(this.work, "prefix-schema.json");
    writeFileSync(promptFile, prefix);
    writeFileSync(schemaFile, request.schema);
    const draft = `${state}.tmp-${process.pid}`;
    const made = await timedSpawn(this.options.program, [...this.baseArgs(promptFile, schemaFile, request), "-n", "1", "--prompt-cache", draft], 900_000);
    if (made.exitCode !== 0) throw new Error(`the prefix state could not be made (exit ${made.exitCode}): ${made.stderr.slice(-2000)}`);
    renameSync(draft, state);
    process.stderr.write(`  made a prefix state in ${made.wall.toFixed(1)} s\n`);
    return state;
  }

  async run(request: ModelRequest, draft?: string): Promise<TimedRun> {
    const cached = this.answerFile(request, draft);
    if (existsSync(cached)) return JSON.parse(readFileSync(cached, "utf8")) as TimedRun;
    if (draft !== undefined && !this.options.draftFlag) throw new Error("this program takes no draft");
    const state = await this.prefixState(request);
    const promptFile = join(this.work, "prompt.txt");
    const schemaFile = join(this.work, "schema.json");
    const draftFile = join(this.work, "draft.txt");
    writeFileSync(promptFile, request.prompt);
    writeFileSync(schemaFile, request.schema);
    const args = this.baseArgs(promptFile, schemaFile, request);
    if (state) args.push("--prompt-cache", state, "--prompt-cache-ro");
    if (draft !== undefined && this.options.draftFlag) {
      writeFileSync(draftFile, draft);
      args.push(this.options.draftFlag, draftFile);
    }
    const ran = await timedSpawn(this.options.program, args, 900_000);
    const log = ran.stderr;
    const prompt = perf(log, "prompt eval time");
    const answer = perf(log, "eval time");
    const phase = /completion: answer phase =\s*([0-9.]+) ms \/\s*([0-9]+) tokens/.exec(log);
    const reused = /(?:session file matches |low similarity to prompt \()(\d+) \/ (\d+) tokens/.exec(log);
    const result: TimedRun = {
      output: ran.stdout,
      exitCode: ran.exitCode,
      wall: ran.wall,
      firstByte: ran.firstByte,
      promptTokens: prompt ? prompt.count : null,
      answerTokens: answer ? answer.count : null,
      reusedTokens: reused ? Number(reused[1]) : null,
      drafted: firstNumber(log, DRAFTED),
      accepted: firstNumber(log, ACCEPTED),
      answerPhase: phase ? Number(phase[1]) / 1000 : null,
      answerPhaseTokens: phase ? Number(phase[2]) : null,
      nearTies: [...log.matchAll(NEAR_TIE)].map((m) => m[0]),
      log: log.length > 20_000 ? log.slice(-20_000) : log,
    };
    if (result.exitCode === 0) writeFileSync(cached, JSON.stringify(result));
    return result;
  }
}
