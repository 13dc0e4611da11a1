// Plain against checked decoding with a real model on captures of the block corpus: each
// capture's first structuring request (the product's own, from the true lines, its layout
// draft as the draft) runs twice from the saved state of the shared prefix, as the host runs
// it: once plain, once with --draft-file. Prints per capture the answer phase of each (the
// program's "answer phase" line: first sampled token to the end), the answer's tokens, how
// many were drafted and accepted, the near ties and whether the two outputs are byte for
// byte the same; and a third run with the model's own answer as the draft, the most a draft
// can give on this machine. bench/checked-decoding.sh is the usual way in.
//
// Run from the ui folder:
//   npx vite-node ../bench/checked-decoding.ts -- CORPUS MODEL.gguf WORK OUT.json [CASE ...]
// LLAMA_BIN names the inference program, THREADS its thread count (2), CPUS the CPU set the
// runs are pinned to ("0,1"), COUNT how many captures when no CASE is named (6).
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { InputLine } from "../ui/shared/types";
import { layoutDraft } from "../ui/structuring/layoutDraft";
import { structureRequest } from "../ui/structuring/structureRequest";

interface TruthCase {
  name: string;
  class: string;
  lines: { text: string; box: { x: number; y: number; w: number; h: number } }[];
}

interface Measured {
  answerMs: number | null;
  answerTokens: number | null;
  drafted: number | null;
  accepted: number | null;
  nearTies: number | null;
  smallestGap: string | null;
  wall: number;
  output: string;
  /** The program's "near tie" lines: where batch and single-token evaluation could part. */
  nearTieLines: string[];
}

const [corpus, modelPath, work, outPath, ...named] = process.argv.slice(2).filter((a) => a !== "--");
if (!outPath) throw new Error("usage: checked-decoding.ts CORPUS MODEL.gguf WORK OUT.json [CASE ...]");
const llamaBin = process.env.LLAMA_BIN ?? "llama-completion";
const threads = process.env.THREADS ?? "2";
const cpus = process.env.CPUS ?? "0,1";
const count = Number(process.env.COUNT ?? "6");
mkdirSync(work, { recursive: true });

function run(args: string[]): { out: string; err: string; wall: number } {
  const started = performance.now();
  const ran = spawnSync("taskset", ["-c", cpus, llamaBin, "-m", modelPath, ...args, "--repack", "-t", threads], {
    encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
    timeout: 900_000,
  });
  if (ran.status !== 0) throw new Error(`the inference program exited with ${ran.status}: ${ran.stderr.slice(-400)}`);
  return { out: ran.stdout, err: ran.stderr, wall: (performance.now() - started) / 1000 };
}

function measured(ran: { out: string; err: string; wall: number }): Measured {
  const answer = /completion: answer phase =\s*([0-9.]+) ms \/\s*(\d+) tokens/.exec(ran.err);
  const checked = /checked decoding: drafted = (\d+) tokens, accepted = (\d+) tokens, batches = \d+, near ties = (\d+), smallest gap = ([^\n]+)/.exec(ran.err);
  return {
    answerMs: answer ? Number(answer[1]) : null,
    answerTokens: answer ? Number(answer[2]) : null,
    drafted: checked ? Number(checked[1]) : null,
    accepted: checked ? Number(checked[2]) : null,
    nearTies: checked ? Number(checked[3]) : null,
    smallestGap: checked ? checked[4].trim() : null,
    wall: ran.wall,
    output: ran.out,
    nearTieLines: ran.err.split("\n").filter((line) => line.includes("checked decoding: near tie")),
  };
}

const all = readdirSync(corpus)
  .filter((name) => name.endsWith(".blocks.json"))
  .sort()
  .map((name) => JSON.parse(readFileSync(join(corpus, name), "utf8")) as TruthCase);
// Named captures, else every n-th so that the classes mix.
const cases = named.length > 0 ? all.filter((c) => named.includes(c.name)) : all.filter((_, i) => i % Math.max(1, Math.floor(all.length / count)) === 0).slice(0, count);

const results = [];
for (const truth of cases) {
  const lines: InputLine[] = truth.lines.map((line, id) => ({ id, text: line.text, box: line.box, confidence: null }));
  const request = structureRequest(lines);
  const draft = request.draft ?? layoutDraft(lines).answer;
  const files = { prompt: join(work, "prompt.txt"), schema: join(work, "schema.json"), draft: join(work, "draft.txt"), prefix: join(work, "prefix.txt") };
  writeFileSync(files.prompt, request.prompt);
  writeFileSync(files.schema, request.schema);
  writeFileSync(files.draft, draft);
  // The shared prefix's state, made once as the host makes it: the prefix alone, one token.
  const state = join(work, "prefix.state");
  if (!existsSync(state)) {
    writeFileSync(files.prefix, request.prompt.slice(0, request.prefixLength));
    run(["-f", files.prefix, "-jf", files.schema, ...request.args, "-n", "1", "--prompt-cache", state]);
  }
  const common = ["-f", files.prompt, "-jf", files.schema, ...request.args, "--prompt-cache", state, "--prompt-cache-ro"];
  const plain = measured(run(common));
  const checked = measured(run([...common, "--draft-file", files.draft]));
  writeFileSync(files.draft, plain.output.replace(/\s*\[end of text\]\s*$/, "").trim());
  const own = measured(run([...common, "--draft-file", files.draft]));
  const result = {
    name: truth.name,
    class: truth.class,
    lines: lines.length,
    draftIsAnswer: draft === plain.output.replace(/\s*\[end of text\]\s*$/, "").trim(),
    identical: plain.output === checked.output,
    ownIdentical: plain.output === own.output,
    plain: { ...plain, output: undefined },
    checked: { ...checked, output: undefined },
    own: { ...own, output: undefined },
    plainOutput: plain.output,
    checkedOutput: plain.output === checked.output ? undefined : checked.output,
    ownOutput: plain.output === own.output ? undefined : own.output,
  };
  results.push(result);
  const ratio = plain.answerMs && checked.answerMs ? (checked.answerMs / plain.answerMs).toFixed(2) : "?";
  const ownRatio = plain.answerMs && own.answerMs ? (own.answerMs / plain.answerMs).toFixed(2) : "?";
  process.stdout.write(
    `${truth.name} (${lines.length} lines): answer ${plain.answerTokens} tokens; plain ${(plain.answerMs ?? 0) / 1000} s, checked ${(checked.answerMs ?? 0) / 1000} s (x${ratio}); ` +
      `drafted ${checked.drafted}, accepted ${checked.accepted}; near ties ${checked.nearTies} (smallest ${checked.smallestGap}); ` +
      `${result.identical ? "identical" : "DIFFERENT"}${result.draftIsAnswer ? "; the draft was the answer" : ""}; ` +
      `own answer as draft ${(own.answerMs ?? 0) / 1000} s (x${ownRatio}), accepted ${own.accepted}, ${result.ownIdentical ? "identical" : "DIFFERENT"}\n` +
      [plain.output === checked.output ? null : checked, result.ownIdentical ? null : own]
        .filter((r) => r !== null)
        .map((r) => `  plain:   ${JSON.stringify(plain.output)}\n  checked: ${JSON.stringify(r.output)}\n${r.nearTieLines.map((l) => `  ${l}\n`).join("")}`)
        .join(""),
  );
}
writeFileSync(outPath, JSON.stringify({ model: modelPath.split("/").pop(), cpus, threads, results }, null, 1));
const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
};
const ratios = results.flatMap((r) => (r.plain.answerMs && r.checked.answerMs ? [r.checked.answerMs / r.plain.answerMs] : []));
const ownRatios = results.flatMap((r) => (r.plain.answerMs && r.own.answerMs ? [r.own.answerMs / r.plain.answerMs] : []));
const tokens = results.reduce((sum, r) => sum + (r.plain.answerTokens ?? 0), 0);
const accepted = results.reduce((sum, r) => sum + (r.checked.accepted ?? 0), 0);
process.stdout.write(
  `checked decoding: ${results.length} captures, identical ${results.filter((r) => r.identical).length}/${results.length}, ` +
    `accepted ${accepted} of ${tokens} answer tokens, median answer phase checked/plain ${median(ratios).toFixed(2)}; ` +
    `own answer as draft: identical ${results.filter((r) => r.ownIdentical).length}/${results.length}, median ${median(ownRatios).toFixed(2)}\n`,
);
