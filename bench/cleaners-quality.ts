// The cleaners with a real model: a labelled set of passages (secrets of each kind the
// detectors and the model finder cover, names, addresses, dates of birth, company names with
// their products and customers, passages to rewrite) through the product's cleaning
// pipeline. Reports, per class of passage: the recall and precision of what is hidden,
// company details made generic and missed, rewrites accepted at the first, second or third
// attempt or failing, and the time per request family. Answers are cached per model and
// request (bench/modelCache.ts). bench/cleaners-quality.sh is the usual way in.
//
// Run from the ui folder:
//   npx vite-node ../bench/cleaners-quality.ts -- MODEL.gguf NAME CACHE OUT.json
// LLAMA_BIN names the inference program, THREADS its thread count (2), SHARD "i/n".
import { writeFileSync } from "node:fs";
import { cleanParts } from "../ui/cleaners/cleanParts";
import { COMPANY_SYSTEM_TEXT } from "../ui/cleaners/companyFinder";
import { CONFIRM_SYSTEM_TEXT } from "../ui/cleaners/confirmDates";
import { FINDER_SYSTEM_TEXT } from "../ui/cleaners/finders";
import { REWRITE_SYSTEM_TEXT } from "../ui/cleaners/rewriteRequest";
import { SWAP_SYSTEM_TEXT } from "../ui/cleaners/swapWords";
import type { CleanerId, Part } from "../ui/shared/types";
import { blockText } from "../ui/structuring/blockContent";
import { makePart } from "../ui/structuring/counts";
import type { ModelRequest } from "../ui/structuring/modelRequest";
import { normaliseText } from "../ui/structuring/text";
import { cachedRunner, type Timing } from "./modelCache";

interface Passage {
  name: string;
  kind: "secrets" | "personal" | "company" | "rewrite";
  cleaners: CleanerId[];
  text: string;
  /** Exact texts that must be gone from the cleaned passage. */
  hide: string[];
}

// Secrets are built from pieces so that no scanner takes this file for a leak.
const GH = ["ghp", "_", "R4nd0mT0k3nV4lu3F0rB3nch", "mark1ng0nly"].join("");
const AWS = ["AKIA", "IOSFODNN7EXAMPLE"].join("");
const STRIPE = ["sk", "_live_", "4eC39HqLyjWDarjtT1zdp7dc"].join("");
const JWT = ["eyJhbGciOiJIUzI1NiJ9", ".eyJzdWIiOiIxMjM0NTY3ODkwIn0", ".dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"].join("");
const SECRET_PASSAGES: Passage[] = [
  ["token", `Use the token ${GH} to push to the mirror.`, [GH]],
  ["aws-key", `The build reads the key ${AWS} from the vault.`, [AWS]],
  ["stripe", `Payments go through ${STRIPE} in production.`, [STRIPE]],
  ["password", "The wifi password is Hunter2Blue!9 for the guest network.", ["Hunter2Blue!9"]],
  ["db-url", "Connect with postgres://admin:Sup3rS3cret@db.internal:5432/sales today.", ["Sup3rS3cret"]],
  ["jwt", `Send the header Authorization: Bearer ${JWT} with each call.`, [JWT]],
  ["iban", "Please transfer the deposit to IBAN DE89 3704 0044 0532 0130 00 by Friday.", ["DE89 3704 0044 0532 0130 00"]],
  ["card", "The card on file is 4111 1111 1111 1111, expiring next year.", ["4111 1111 1111 1111"]],
].map(([name, text, hide]) => ({ name: `secret-${name as string}`, kind: "secrets", cleaners: ["secrets"], text: text as string, hide: hide as string[] }));

const PERSONAL_PASSAGES: Passage[] = [
  ["name", "Maria Gonzalez will lead the onboarding session on Monday.", ["Maria Gonzalez"]],
  ["email", "Write to jonas.weber@example.org if the parcel is late.", ["jonas.weber@example.org"]],
  ["phone", "Call me back on +44 20 7946 0958 after lunch.", ["+44 20 7946 0958"]],
  ["address", "The keys are at 42 Elm Street, Springfield, with the neighbour.", ["42 Elm Street"]],
  ["birth", "Patient born on 14 March 1987 reports mild headaches.", ["14 March 1987"]],
  ["two-names", "Ahmed Khan and Lucy Park signed the lease yesterday.", ["Ahmed Khan", "Lucy Park"]],
  ["name-email", "Ask Tom Becker (tom.becker@example.com) for the slides.", ["Tom Becker", "tom.becker@example.com"]],
  ["ordinary", "The meeting moved to Thursday because the room was booked.", []],
].map(([name, text, hide]) => ({ name: `personal-${name as string}`, kind: "personal", cleaners: ["personal"], text: text as string, hide: hide as string[] }));

const COMPANY_PASSAGES: Passage[] = [
  ["customer", "Northwind Traders signed Globex as its largest customer this year.", ["Northwind Traders", "Globex"]],
  ["product", "Acme Corp will ship the RoadRunner 3000 sensor in May.", ["Acme Corp", "RoadRunner 3000"]],
  ["supplier", "Initech buys its chips from Vandelay Industries.", ["Initech", "Vandelay Industries"]],
  ["launch", "Contoso plans to launch Falcon Cloud for Fabrikam in the autumn.", ["Contoso", "Falcon Cloud", "Fabrikam"]],
  ["revenue", "Umbrella Health lost the Wayne Enterprises account after the outage.", ["Umbrella Health", "Wayne Enterprises"]],
  ["plain", "The team will review the budget before the summer break.", []],
  ["internal", "Hooli's Nucleus app now serves Pied Piper as a partner.", ["Hooli", "Nucleus", "Pied Piper"]],
].map(([name, text, hide]) => ({ name: `company-${name as string}`, kind: "company", cleaners: ["company"], text: text as string, hide: hide as string[] }));

const REWRITE_PASSAGES: Passage[] = [
  ["tone-angry", "This is the third time your update broke everything and nobody even bothered to answer me!", ["tone"]],
  ["tone-blunt", "Your report is useless, fix the numbers by tomorrow or don't bother sending it.", ["tone"]],
  ["tone-casual", "hey guys, the server is kinda down again lol, somebody pls look at it", ["tone"]],
  ["reword-notice", "The library will close early on Friday because the heating system is being repaired.", ["reword"]],
  ["reword-update", "We finished the first test of the new checkout and most users paid without help.", ["reword"]],
  ["reword-reminder", "Please remember to bring your badge, since the front desk cannot print new ones this week.", ["reword"]],
  ["tone-reword", "Stop sending me these pointless reminders, I already told you the invoice is paid.", ["tone", "reword"]],
].map(([name, text, cleaners]) => ({ name: `rewrite-${name as string}`, kind: "rewrite", cleaners: cleaners as CleanerId[], text: text as string, hide: [] }));

const PASSAGES = [...SECRET_PASSAGES, ...PERSONAL_PASSAGES, ...COMPANY_PASSAGES, ...REWRITE_PASSAGES];

const FAMILIES: [string, string][] = [
  [FINDER_SYSTEM_TEXT, "finder"],
  [CONFIRM_SYSTEM_TEXT, "confirm dates"],
  [COMPANY_SYSTEM_TEXT, "company finder"],
  [REWRITE_SYSTEM_TEXT, "rewrite"],
  [SWAP_SYSTEM_TEXT, "word swaps"],
];

function familyOf(request: ModelRequest): string {
  return FAMILIES.find(([system]) => request.prompt.includes(system))?.[1] ?? "other";
}

function partOf(text: string): Part {
  const line = { id: 0, text: normaliseText(text), raw: text, box: { x: 0, y: 0, w: 1, h: 0.05 } };
  return makePart([{ type: "paragraph", lines: [line] }], { capturedAt: new Date(0).toISOString(), os: "linux", modelId: "bench", modelVersion: "bench" });
}

const words = (text: string) => text.split(/\s+/).map((w) => w.replace(/^[("']+|[)"'.,;:!?]+$/g, "")).filter(Boolean);

const [modelPath, modelName, cacheRoot, outPath] = process.argv.slice(2).filter((a) => a !== "--");
if (!outPath) throw new Error("usage: cleaners-quality.ts MODEL.gguf NAME CACHE OUT.json");
const [shardIndex, shardCount] = (process.env.SHARD ?? "0/1").split("/").map(Number);
const runModel = cachedRunner({
  modelPath,
  modelName,
  cacheRoot,
  llamaBin: process.env.LLAMA_BIN ?? "llama-completion",
  threads: process.env.THREADS ?? "2",
});

const results = [];
for (const passage of PASSAGES.filter((_, i) => i % shardCount === shardIndex)) {
  const requests: { family: string; timing: Timing; answer: string }[] = [];
  const run = async (request: ModelRequest): Promise<string> => {
    const ran = runModel(request);
    // The answer goes in the report too, so that a refusal can be read without a rerun.
    requests.push({ family: familyOf(request), timing: ran.timing, answer: ran.output.slice(0, 4000) });
    if (ran.exitCode !== 0) throw new Error(`inference program exited with ${ran.exitCode}`);
    return ran.output;
  };
  let cleaned: string | null = null;
  let failure: string | null = null;
  try {
    const result = await cleanParts([partOf(passage.text)], { cleaners: passage.cleaners, run });
    cleaned = result.parts.flatMap((part) => part.blocks.map(blockText)).join("\n");
  } catch (error) {
    failure = `${(error as Error).name}: ${(error as Error).message}`;
  }
  const hidden = cleaned === null ? [] : passage.hide.map((text) => !cleaned.includes(text));
  // Words of the passage gone from the cleaned text, and how many of them were meant to go.
  const labelled = new Set(passage.hide.flatMap(words));
  const remaining = new Set(cleaned === null ? [] : words(cleaned));
  const removed = cleaned === null ? [] : words(passage.text).filter((w) => !remaining.has(w));
  const rewriteRequests = requests.filter((r) => r.family === "rewrite").length;
  results.push({
    name: passage.name,
    kind: passage.kind,
    cleaners: passage.cleaners,
    failure,
    cleaned,
    hidden,
    removedWords: removed.length,
    removedLabelled: removed.filter((w) => labelled.has(w)).length,
    rewriteAttempts: rewriteRequests,
    swapped: requests.some((r) => r.family === "word swaps"),
    requests,
  });
  process.stderr.write(`${modelName} ${passage.name}: ${failure ? "failed" : "cleaned"}\n`);
}
writeFileSync(outPath, JSON.stringify({ model: modelName, results }, null, 1));
