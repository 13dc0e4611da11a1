// Timing of the text rules on long runs of white space, the input that made the
// trailing-space trim quadratic: four times the spaces should take about four times
// as long, not sixteen. Run from the ui folder:
//   npx vite-node ../bench/text-rules.ts
import { performance } from "node:perf_hooks";
import { normaliseText, trimTrailingWhitespace } from "../ui/structuring/text";

const ROUNDS = 7;

/** Median time of a few rounds, in milliseconds. */
function time(rule: (text: string) => string, input: string): number {
  // Reading a character flattens a concatenated string, so building it is not timed.
  input.charCodeAt(0);
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const started = performance.now();
    rule(input);
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[Math.floor(ROUNDS / 2)];
}

const rules: [string, (text: string) => string, (run: string) => string][] = [
  ["trimTrailingWhitespace, spaces then x", trimTrailingWhitespace, (run) => `${run}x`],
  ["trimTrailingWhitespace, x then spaces", trimTrailingWhitespace, (run) => `x${run}`],
  ["normaliseText, spaces then x", normaliseText, (run) => `${run}x`],
];

for (const spaces of [80_000, 320_000]) {
  const run = " ".repeat(spaces);
  for (const [label, rule, input] of rules) {
    console.log(`${label.padEnd(40)} ${String(spaces).padStart(7)} spaces ${time(rule, input(run)).toFixed(3).padStart(9)} ms`);
  }
}
