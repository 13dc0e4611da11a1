// Writes the structuring requests bench/model-latency.sh times, built by the product's own
// request builder: two 20-line captures with different lines, then the 80-line chunks of a
// document read. Each request NAME becomes NAME.prompt, NAME.prefix (the prompt's shared
// prefix, as the host cuts it), NAME.schema and NAME.args (one argument a line).
// Run from the ui folder: npx vite-node ../bench/model-requests.ts OUT_DIR CHUNKS
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { InputLine } from "../ui/shared/types";
import { structureRequest } from "../ui/structuring/structureRequest";

const WORDS = (
  "the report lists each quarter sales region total market share growth since last year we " +
  "expect demand to rise across northern stores while costs stay flat under the new supply " +
  "contract signed in march please review table three before the board meeting on friday"
).split(" ");

// Deterministic text for a line: a small linear congruential generator per seed.
function lineText(seed: number): string {
  let state = seed * 2654435761 + 12345;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state;
  };
  const count = 5 + (next() % 8);
  const words: string[] = [];
  for (let i = 0; i < count; i += 1) words.push(WORDS[next() % WORDS.length]);
  words[0] = words[0][0].toUpperCase() + words[0].slice(1);
  return words.join(" ") + (next() % 3 === 0 ? "." : "");
}

function lines(count: number, seed: number): InputLine[] {
  return Array.from({ length: count }, (_, id) => ({
    id,
    text: lineText(seed * 1000 + id),
    box: { x: 0.05 + (id % 4 === 3 ? 0.03 : 0), y: 0.02 + (0.95 * id) / count, w: 0.8, h: 0.6 / count },
    confidence: 0.9,
  }));
}

const [outDir, chunksText = "10"] = process.argv.slice(2);
if (!outDir) throw new Error("usage: model-requests.ts OUT_DIR [CHUNKS]");
mkdirSync(outDir, { recursive: true });

function write(name: string, inputLines: InputLine[]): void {
  const request = structureRequest(inputLines);
  const prefix = request.prompt.slice(0, request.prefixLength ?? 0);
  writeFileSync(join(outDir, `${name}.prompt`), request.prompt);
  writeFileSync(join(outDir, `${name}.prefix`), prefix);
  writeFileSync(join(outDir, `${name}.schema`), request.schema);
  writeFileSync(join(outDir, `${name}.args`), request.args.join("\n") + "\n");
}

write("first", lines(20, 1));
write("second", lines(20, 2));
for (let i = 1; i <= Number(chunksText); i += 1) write(`chunk${i}`, lines(80, 100 + i));
