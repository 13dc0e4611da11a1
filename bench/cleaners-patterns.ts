// Timing of the cleaners' pattern detectors: mixed text at two sizes to show linear
// growth, and one 100,000-character adversarial line per detector to show that no
// pattern backtracks badly on long runs. Run from the ui folder:
//   NODE_OPTIONS=--expose-gc npx vite-node ../bench/cleaners-patterns.ts
import { performance } from "node:perf_hooks";
import { detectPersonal, PERSONAL_DETECTORS } from "../ui/cleaners/personalDetectors";
import { detectSecrets, SECRET_DETECTORS } from "../ui/cleaners/secretDetectors";
import type { Detector } from "../ui/cleaners/spans";

// Values that look like secrets are put together at run time; none is real.
const join = (...pieces: string[]): string => pieces.join("");
const ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const mixed = (seed: number, length: number): string =>
  Array.from({ length }, (_, i) => ALNUM[(seed * 13 + i * 7) % ALNUM.length]).join("");

const WORDS = "the quick brown fox jumps over lazy dogs while seven wizards quietly hex bright jugs".split(" ");
const sentence = (seed: number, words: number): string =>
  Array.from({ length: words }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(" ");

/** One section of code, log lines and prose, with a few details to find in each. */
function section(seed: number): string {
  const code = [
    `import { client } from "./api/${WORDS[seed % WORDS.length]}";`,
    `const config = { host: "10.0.${seed % 250}.${(seed * 7) % 250}", retries: ${seed % 9} };`,
    `  password = "${join("Fake-", String(seed), "-pass")}"`,
    `  const token = "${join("gh", "p_", mixed(seed, 36))}";`,
    `  fetch(url, { headers: { Authorization: "Bearer ${mixed(seed + 1, 24)}" } });`,
    `  db.connect("${join("postgres", "://app:", "pw", String(seed), "@db.internal:5432/app")}");`,
    `  return items.map((item) => item.value * ${seed % 97}).filter(Boolean);`,
  ];
  const logs = [
    `2025-03-0${(seed % 9) + 1} 10:${String(seed % 60).padStart(2, "0")}:17.204 INFO request id=${mixed(seed + 2, 12)} took ${seed % 900}ms`,
    `2025-03-0${(seed % 9) + 1} 10:00:18.001 WARN retry ${seed % 5} of 5 for 192.168.${seed % 200}.${seed % 250} build 10.0.19045.${3000 + (seed % 900)}`,
    `2025-03-0${(seed % 9) + 1} 10:00:19.512 ERROR user ana.reed${seed}@mail.example.org failed login from +44 20 7946 ${String(1000 + (seed % 8999))}`,
  ];
  const prose = [
    `${sentence(seed, 14)}, and Tom Reed said ${sentence(seed + 1, 9)}.`,
    `Card 4111 1111 1111 1111 was declined; the IBAN GB82 WEST 1234 5698 7654 32 was used instead on ${(seed % 28) + 1} May.`,
    `${sentence(seed + 2, 20)} (${sentence(seed + 3, 5)}) ${sentence(seed + 4, 11)}.`,
  ];
  return [...code, ...logs, ...prose].join("\n");
}

function mixedText(bytes: number): string {
  const sections: string[] = [];
  let length = 0;
  for (let seed = 0; length < bytes; seed++) {
    const next = section(seed);
    sections.push(next);
    length += next.length + 1;
  }
  return sections.join("\n").slice(0, bytes);
}

const collectGarbage = (globalThis as { gc?: () => void }).gc ?? (() => undefined);

/** Fastest of `runs` timed calls after a warm-up. */
function time(run: () => unknown, runs = 10, warmUp = 3, clean = true): number {
  for (let i = 0; i < warmUp; i++) run();
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) {
    if (clean) collectGarbage();
    const start = performance.now();
    run();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

const detectAll = (text: string): number => detectSecrets(text).length + detectPersonal(text).length;

const small = mixedText(100_000);
const large = mixedText(1_000_000);
console.log(`mixed text (code, logs, prose); ${detectAll(small)} / ${detectAll(large)} details found`);
console.log(`${"".padEnd(34)} ${"100 KB".padStart(12)} ${"1 MB".padStart(12)}   growth`);
const row = (label: string, a: number, b: number): string =>
  `${label.padEnd(34)} ${a.toFixed(2).padStart(9)} ms ${b.toFixed(2).padStart(9)} ms   x${(b / a).toFixed(2)}`;
console.log(row("all detectors, one text", time(() => detectAll(small)), time(() => detectAll(large), 8, 2)));
const smallLines = small.split("\n");
const largeLines = large.split("\n");
console.log(
  row(
    "all detectors, line by line",
    time(() => smallLines.forEach(detectAll)),
    time(() => largeLines.forEach(detectAll), 8, 2),
  ),
);

// Adversarial lines: long runs of letters, digits and spaces, and repeats of each
// pattern's own prefix or separators, where a careless pattern would retry the run from
// every position.
const LENGTH = 100_000;
const repeat = (unit: string): string => unit.repeat(Math.ceil(LENGTH / unit.length)).slice(0, LENGTH);
const ADVERSARIAL: Record<string, string> = {
  letters: repeat("a"),
  capitals: repeat("A"),
  digits: repeat("7"),
  spaces: repeat(" "),
  "letter space": repeat("a "),
  "digit space": repeat("12 "),
  "digit hyphen": repeat("1-"),
  "digit dot": repeat("12."),
  "letter dot": repeat("a."),
  "mixed run": repeat("aZ9+/_-"),
  "mixed run, digit end": mixed(3, LENGTH - 1) + "!",
  "eyJ-": repeat("eyJ-"),
  "sk-": repeat("sk-"),
  "xoxb-": repeat("xoxb-"),
  "ghp_ run": "ghp_" + repeat("a").slice(4, -1) + "_",
  "scheme run": repeat("a") + "://",
  "a://": repeat("a://"),
  "a@": repeat("a@"),
  "a.a@": repeat("a.a@"),
  "PEM label": "-----BEGIN " + repeat("A ").slice(11),
  "password=": repeat("password="),
  "Bearer run": "Bearer" + repeat(" ").slice(6),
  "IBAN-like": repeat("AB12 "),
  "NI-like": repeat("AB 12 "),
  "phone-like": repeat("(12) 34 "),
};

function worst(detector: Detector): { label: string; ms: number } {
  let result = { label: "", ms: -1 };
  for (const [label, line] of Object.entries(ADVERSARIAL)) {
    const ms = time(() => detector.find(line), 5, 2, false);
    if (ms > result.ms) result = { label, ms };
  }
  return result;
}

console.log(
  `\n100,000-character adversarial lines (${Object.keys(ADVERSARIAL).length} kinds): the slowest per detector, and the same line cut to 50,000`,
);
console.log(`${"".padEnd(34)} ${"100,000".padStart(12)} ${"50,000".padStart(12)}   ratio`);
for (const detector of [...SECRET_DETECTORS, ...PERSONAL_DETECTORS]) {
  const { label, ms } = worst(detector);
  const half = ADVERSARIAL[label].slice(0, LENGTH / 2);
  const halfMs = time(() => detector.find(half), 5, 2, false);
  console.log(
    `${detector.name.padEnd(34)} ${ms.toFixed(2).padStart(9)} ms ${halfMs.toFixed(2).padStart(9)} ms   x${(ms / halfMs).toFixed(2)}  (${label})`,
  );
}

// For comparison: the plain e-mail pattern that the e-mail scanner replaces, on a much
// shorter line of "a.a.a…", doubles in length and quadruples in time.
const NAIVE_EMAIL = /\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const naive = (n: number): number => time(() => [...repeat("a.").slice(0, n).matchAll(NAIVE_EMAIL)], 3, 1);
console.log(
  `\nplain e-mail pattern on "a.a.a…": 10,000 chars ${naive(10_000).toFixed(1)} ms, 20,000 chars ${naive(20_000).toFixed(1)} ms`,
);
