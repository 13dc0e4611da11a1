// What cleaning a 300-word capture with all five cleaners costs: the model requests and
// their prompt sizes (and how much of each prompt is a fixed prefix the host can reuse),
// with a stand-in model that answers at once, so the wall time left is the code around
// the requests: finding, checking, maps, replacing and swaps. Two runs: the usual case
// (every rewrite accepted at once) and the worst (every rewrite sent back unchanged, so
// each attempt fails and rewording ends in word swaps). Then single helpers per passage.
// Prompt tokens are estimated as characters / 4 (no tokenizer of the shipped model here).
// Run from the ui folder:
//   npx vite-node ../bench/cleaners-rewriting.ts
import { performance } from "node:perf_hooks";
import { cleanParts } from "../ui/cleaners/cleanParts";
import { addShortForms, maskCompanyLinks, separateGenerics } from "../ui/cleaners/companyMap";
import { buildPassages } from "../ui/cleaners/passages";
import { replaceTerms } from "../ui/cleaners/replaceTerms";
import { checkRewrite, swapCandidates } from "../ui/cleaners/rewriteChecks";
import { applySwaps } from "../ui/cleaners/swapWords";
import type { ModelRequest } from "../ui/structuring/modelRequest";
import { makePart } from "../ui/structuring/counts";
import { countWords, normaliseText } from "../ui/structuring/text";
import type { Block, CleanerId, Part } from "../ui/shared/types";

let nextId = 0;
const line = (text: string) => ({ id: nextId++, text: normaliseText(text), raw: text, box: { x: 0, y: 0, w: 0.5, h: 0.03 } });
const blockOf = (type: Block["type"], texts: string[]): Block => ({ type, lines: texts.map(line) });

// Built from pieces: it only has to look like a token to the detectors.
const TOKEN = ["gh", "p_", "FakeToken".repeat(4)].join("");

function capture(): Part {
  const blocks: Block[] = [
    blockOf("heading", ["Falcon launch plan at Northwind Traders"]),
    blockOf("paragraph", [
      "Dana Reed from Northwind Traders said the Falcon launch slips to the spring because the supplier in Rotterdam",
      "missed two deliveries, and the team wants to protect the margin before the board meets again next quarter.",
    ]),
    blockOf("paragraph", [
      "Globex and Brightline both asked for the new pricing, which starts at $4.2M for the first year and drops",
      "after that; the sales team thinks both will sign if the onboarding stays under six weeks for each site.",
    ]),
    {
      type: "list",
      lines: [
        "- Move the Falcon beta to the Rotterdam site once the second delivery has arrived safely",
        "- Ask Globex for the names of the people who will run the pilot on their side",
        `- Rotate the deploy token ${TOKEN} before the pilot starts`,
        "- Write to sales@northwindtraders.com with the final dates for the customer pilots",
      ].map(line),
    },
    blockOf("paragraph", [
      "The support rota changes next week for everyone on call, and the handbook now explains how to reach the",
      "duty engineer at night, what to write in the incident channel and when a problem should go to the board.",
    ]),
    blockOf("paragraph", [
      "Finance wants a short note on the risks of the delay, covering the cost of storage in the meantime, the",
      "chance that Brightline waits for the next version instead, and what the team would need to hire to catch up.",
    ]),
    blockOf("heading", ["Open questions for the next review"]),
    blockOf("paragraph", [
      "Nobody has yet decided who owns the migration of the old reports, whether the pilot customers get the new",
      "dashboard before everyone else, or how long the two versions of the export should run side by side. Sam will",
      "collect the answers from each team lead by the end of the month and share a single page that lists the",
      "choices, the people who need to agree to each one and the date by which a decision is needed.",
    ]),
  ];
  const table: Block = {
    type: "table",
    lines: [],
    rows: [
      ["Owner", "Task", "Due"],
      ["Dana", "Supplier call", "Friday"],
      ["Sam", "Pricing sheet for Globex", "Monday"],
    ].map((row) => row.map(line)),
  };
  table.lines = table.rows!.flat();
  blocks.push(table);
  return makePart(blocks, { capturedAt: "2025-01-02T03:04:05.678Z", os: "linux", modelId: "bench", modelVersion: "1" });
}

const ALL: CleanerId[] = ["secrets", "personal", "company", "tone", "reword"];

/** The [id] text lines of a request's last PASSAGES section. */
function asked(prompt: string): [number, string][] {
  const section = prompt.slice(prompt.lastIndexOf("PASSAGES:\n"));
  return [...section.matchAll(/^\[(\d+)\] (.*)$/gm)].map((m) => [Number(m[1]), m[2]]);
}

/** Swaps neighbouring words, keeping placeholders whole: about half the words move. */
function reword(text: string): string {
  const words = text.replace(/Person ([A-Z])/g, "Person\u00a0$1").split(" ");
  for (let i = 1; i + 1 < words.length; i += 2) [words[i], words[i + 1]] = [words[i + 1], words[i]];
  return words.join(" ").replace(/\u00a0/g, " ");
}

function standIn(rewrites: boolean) {
  const requests: ModelRequest[] = [];
  const run = async (request: ModelRequest): Promise<string> => {
    requests.push(request);
    const p = request.prompt;
    const passages = asked(p);
    const find = (names: string[], kind: string) =>
      JSON.stringify({
        found: passages.flatMap(([id, text]) => names.filter((n) => text.includes(n)).map((n) => ({ id, text: n, kind }))),
      });
    if (p.includes("List every secret")) return find([], "token");
    if (p.includes("List every person's name")) return find(["Dana Reed", "Dana", "Sam"], "name");
    if (p.includes("List every personal contact")) return find([], "phone");
    if (p.includes("You protect companies from leaks.")) {
      const details: [string, string][] = p.includes("Imagine this text leaked.")
        ? [["$4.2M", "a seven-figure sum"], ["Rotterdam", "a new site"], ["next quarter", "soon"]]
        : [["Northwind Traders", "the company"], ["Falcon", "the new product"], ["Globex", "a large customer"], ["Brightline", "a large customer"]];
      return JSON.stringify({
        terms: passages.flatMap(([id, text]) => details.filter(([d]) => text.includes(d)).map(([d, g]) => ({ id, text: d, generic: g }))),
      });
    }
    if (p.includes("Rewrite each passage below.")) {
      return JSON.stringify({ passages: passages.map(([id, text]) => ({ id, text: rewrites ? reword(text) : text })) });
    }
    if (p.includes("different words from WORDS")) {
      const words = /^WORDS: (.*)$/m.exec(p)![1].split(", ");
      return JSON.stringify({ swaps: words.slice(0, 8).map((word) => ({ word, replacement: "zz" + word })) });
    }
    throw new Error("unexpected request");
  };
  return { run, requests };
}

async function scenario(name: string, rewrites: boolean): Promise<void> {
  const parts = [capture()];
  const words = parts[0].meta.wordCount;
  const passages = buildPassages(parts).length;
  // Warm up the code paths once, then time a run.
  await cleanParts(parts, { cleaners: ALL, run: standIn(rewrites).run });
  const { run, requests } = standIn(rewrites);
  const start = performance.now();
  let outcome = "cleaned";
  try {
    const { report } = await cleanParts(parts, { cleaners: ALL, run });
    outcome = `rewritten ${report.rewritten}, changed ${Math.round((report.changed ?? 0) * 100)}%`;
  } catch (error) {
    outcome = `stopped: ${(error as Error).message.slice(0, 70)}...`;
  }
  const ms = performance.now() - start;
  const families = new Map<string, { n: number; chars: number; prefix: number }>();
  for (const r of requests) {
    const system = /system\n(.*?)<\|im_end\|>/.exec(r.prompt)![1];
    const family = r.prompt.includes("Imagine this text leaked.")
      ? "company pass 0"
      : r.prompt.includes("List every name of an organisation")
        ? "company pass 1"
        : r.prompt.includes("Rewrite each passage below.")
          ? "rewrite"
          : r.prompt.includes("different words from WORDS")
            ? "word swap"
            : system.startsWith("You find details")
              ? "hiding finders"
              : "other";
    const f = families.get(family) ?? { n: 0, chars: 0, prefix: 0 };
    f.n += 1;
    f.chars += r.prompt.length;
    f.prefix += r.prefixLength ?? 0;
    families.set(family, f);
  }
  const chars = requests.reduce((sum, r) => sum + r.prompt.length, 0);
  const prefix = requests.reduce((sum, r) => sum + (r.prefixLength ?? 0), 0);
  console.log(`\n${name}: ${words} words, ${passages} passages -> ${outcome}`);
  console.log(`  requests ${requests.length}, prompt ~${Math.round(chars / 4)} tokens (${chars} chars), fixed prefix ${Math.round((prefix / chars) * 100)}%`);
  for (const [family, f] of families) {
    console.log(`    ${family.padEnd(16)} ${String(f.n).padStart(3)} requests  ~${String(Math.round(f.chars / 4)).padStart(6)} tokens  prefix ${Math.round((f.prefix / f.chars) * 100)}%`);
  }
  console.log(`  code around the requests: ${ms.toFixed(2)} ms in all, ${(ms / passages).toFixed(3)} ms per passage`);
}

function perCall(name: string, count: number, body: () => void): void {
  for (let i = 0; i < 200; i++) body();
  const rounds = 2000;
  const start = performance.now();
  for (let i = 0; i < rounds; i++) body();
  const us = ((performance.now() - start) / rounds / count) * 1000;
  console.log(`  ${name.padEnd(44)} ${us.toFixed(1)} us per passage`);
}

async function main(): Promise<void> {
  await scenario("usual case (rewrites accepted at once)", true);
  await scenario("worst case (every rewrite unchanged)", false);

  const texts = buildPassages([capture()]).map((p) => p.current);
  const options = { company: true, tone: true, reword: true, banned: ["Northwind Traders", "Falcon", "Globex", "Brightline", "$4.2M"] };
  console.log(`\nhelpers over the capture's ${texts.length} passages (mean of 2000 rounds):`);
  perCall("checkRewrite (all checks, reworded text)", texts.length, () => {
    for (const t of texts) checkRewrite(t, reword(t), "paragraph", options);
  });
  perCall("checkRewrite (unchanged text: reword note)", texts.length, () => {
    for (const t of texts) checkRewrite(t, t, "paragraph", options);
  });
  perCall("company map + replaceTerms + maskCompanyLinks", texts.length, () => {
    const map = new Map([
      ["Northwind Traders", "the company"],
      ["Globex", "a large customer"],
      ["Brightline", "a large customer"],
      ["Falcon", "the new product"],
    ]);
    separateGenerics(map);
    addShortForms(map, texts);
    const keys = [...map.keys()];
    for (const t of texts) replaceTerms(maskCompanyLinks(t, keys), map);
  });
  perCall("swapCandidates + applySwaps", texts.length, () => {
    for (const t of texts) {
      const candidates = swapCandidates(t, "paragraph", false);
      applySwaps(t, candidates.slice(0, 4).map((word) => ({ word, replacement: "other" })), candidates);
    }
  });
  console.log(`  (passages average ${Math.round(texts.reduce((s, t) => s + countWords(t), 0) / texts.length)} words)`);
}

void main();
