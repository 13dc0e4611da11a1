// Every seed of the fuzz corpus and every file the fuzzing ever found, read again by its
// target: each must come out as text within bounds or as a named document error. Files
// are in corpus/TARGET/ and findings/TARGET/; bench/fuzz.sh adds findings.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { nodePdfLibrary } from "../pdf.fixture";
import { runTarget, TARGET_NAMES, type TargetName } from "./targets";

const here = path.dirname(new URL(import.meta.url).pathname);

function filesOf(target: TargetName): [string, string][] {
  const found: [string, string][] = [];
  for (const folder of ["corpus", "findings"]) {
    const dir = path.join(here, folder, target);
    if (!existsSync(dir)) continue;
    for (const name of readdirSync(dir).sort()) found.push([`${folder}/${name}`, path.join(dir, name)]);
  }
  return found;
}

describe.each(TARGET_NAMES.map((target) => [target]))("fuzz target %s", (target) => {
  const files = filesOf(target);
  it("has seeds", () => expect(files.length).toBeGreaterThan(0));
  it.each(files)("reads %s cleanly", async (_, file) => {
    // Files of the whole reading keep the name (and so the extension) they were read under.
    const name = target === "read" ? path.basename(file) : undefined;
    const outcome = await runTarget(target, new Uint8Array(readFileSync(file)), nodePdfLibrary, name);
    expect(["text", "refused"]).toContain(outcome.kind);
  }, 60_000);
});
