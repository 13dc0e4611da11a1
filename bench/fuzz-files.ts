// Writes COUNT mutated document files for the web-view pass of bench/fuzz.sh, named
// TARGET-N.EXT: node fuzz-files.mjs
// FUZZ_FOLDER OUT_FOLDER COUNT SEED.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { mutate, seededRandom } from "./fuzz-mutate";

const EXTENSIONS: Record<string, string> = { docx: "docx", pptx: "pptx", rtf: "rtf", md: "md", txt: "txt", pdf: "pdf", detect: "txt" };

const [fuzzFolder, outFolder, countText, seedText] = process.argv.slice(2);
const random = seededRandom(Number(seedText ?? 1));
mkdirSync(outFolder, { recursive: true });
const seeds = Object.keys(EXTENSIONS).map((target) => {
  const inputs: Uint8Array[] = [];
  for (const folder of ["corpus", "findings"]) {
    const dir = path.join(fuzzFolder, folder, target);
    if (!existsSync(dir)) continue;
    for (const name of readdirSync(dir).sort()) inputs.push(new Uint8Array(readFileSync(path.join(dir, name))));
  }
  return { target, inputs };
});
const count = Number(countText ?? 100);
for (let i = 0; i < count; i++) {
  const { target, inputs } = seeds[i % seeds.length];
  if (inputs.length === 0) continue;
  const input = mutate(inputs[Math.floor(random() * inputs.length)], random, inputs);
  writeFileSync(path.join(outFolder, `${target}-${String(i).padStart(5, "0")}.${EXTENSIONS[target]}`), input);
}
