import { describe, expect, it, vi } from "vitest";
import { readDocument } from "../../documents";
import type { ModelRequest } from "../../structuring/modelRequest";
import { readStructuringSpeed, writeStructuringSpeed } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { NO_MODEL_SENTENCE } from "../documents/documentsController";
import { progressLine, runReader, type ReaderDeps } from "./readerRun";

async function paragraphModel(request: ModelRequest): Promise<string> {
  const ids = (JSON.parse(request.schema) as { properties: { lines: { prefixItems: { properties: { id: { const: number } } }[] } } }).properties.lines.prefixItems.map((item) => item.properties.id.const);
  return JSON.stringify({ blocks: [{ type: "heading", level: 1, lineIds: ids.slice(0, 1) }, { type: "paragraph", lineIds: ids.slice(1) }], dropped: [] });
}

function reader(name: string, text: string, format: string, state: "ready" | "missing" = "ready", options: { long?: boolean; db?: TestDatabase } = {}) {
  const bytes = new TextEncoder().encode(text);
  let clock = 0;
  const finished: { text: string; ok: boolean }[] = [];
  const progress: string[] = [];
  const deps: ReaderDeps = {
    host: {
      readJob: async () => ({ name, format, size: bytes.length, long: options.long ?? false }),
      readJobFile: async () => bytes,
      readJobProgress: vi.fn(async (line: string) => {
        progress.push(line);
        return null;
      }),
      readJobFinish: async (out: string, ok: boolean) => {
        finished.push({ text: out, ok });
        return null;
      },
      appInfo: async () => ({ version: "0.1.0", os: "linux" as const }),
      modelStatus: async () => ({ state, id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: 1, error: null }),
    },
    readDocument,
    runModel: async (request) => {
      clock += 2000; // every request takes the model two seconds
      return paragraphModel(request);
    },
    recognisePage: null,
    recognisePicture: null,
    now: () => clock,
    openDatabase: async () => options.db ?? (await openTestDatabase()),
  };
  return { deps, finished, progress };
}

describe("runReader", () => {
  it.each([
    ["plain", "Title\n\nBody text here.", { text: "Title\n\nBody text here.", ok: true }],
    ["rich", "Title\n\nBody", { text: "<h1>Title</h1>\n<p>Body</p>", ok: true }],
    ["markdown", "Title\n\nBody", { text: "# Title\n\nBody", ok: true }],
  ])("renders a text file as %s", async (format, text, expected) => {
    const run = reader("a.txt", text, format);
    await runReader(run.deps);
    expect(run.finished).toEqual([expected]);
    expect(run.progress).toEqual([
      "Estimate: 1 model request, under a minute on this computer (a cautious guess until a document has been read here)",
      "Finding headings, lists and tables: part 1 of 1 (0:00)",
      "Finding headings, lists and tables: part 1 of 1 done (0:02)",
    ]);
  });

  // 2,000 lines at the cautious 3 s a line: 100 minutes, far past ten.
  const longText = Array.from({ length: 2000 }, (_, i) => `Line ${i + 1} of a long file`).join("\n");

  it("refuses a reading estimated past ten minutes without --long, before any model request", async () => {
    const run = reader("long.txt", longText, "plain");
    const asked = vi.fn(run.deps.runModel);
    run.deps.runModel = asked;
    await runReader(run.deps);
    expect(asked).not.toHaveBeenCalled();
    expect(run.finished).toEqual([
      {
        text: "This document needs 25 model requests, about 2 hours on this computer (a cautious guess until a document has been read here). Nothing was read; run it again with --long to read it all the same.",
        ok: false,
      },
    ]);
    expect(run.progress).toHaveLength(1);
  });

  it("reads it with --long, and keeps the measured speed for the next estimate", async () => {
    const db = await openTestDatabase();
    const run = reader("long.txt", longText, "plain", "ready", { long: true, db });
    await runReader(run.deps);
    expect(run.finished[0]?.ok).toBe(true);
    const speed = await readStructuringSpeed(db);
    // 25 requests of two seconds over 2,000 lines.
    expect(speed?.lines).toBe(2000);
    expect(speed?.secondsPerLine).toBeCloseTo(50 / 2000, 6);

    // Measured at that speed the same file is a minute's work and goes ahead without --long.
    const again = reader("long.txt", longText, "plain", "ready", { db });
    await runReader(again.deps);
    expect(again.finished[0]?.ok).toBe(true);
    expect(again.progress[0]).toBe("Estimate: 25 model requests, under a minute on this computer");

    // A slow figure kept from earlier makes even a short file ask for --long.
    await writeStructuringSpeed(db, { secondsPerLine: 400, lines: 50 });
    const slow = reader("a.txt", "Title\n\nBody text here.", "plain", "ready", { db });
    await runReader(slow.deps);
    expect(slow.finished[0]).toMatchObject({ ok: false, text: expect.stringContaining("about 13 minutes") });
  });

  it("fails with the headline and message of a refusal, or the no-model sentence", async () => {
    const refused = reader("a.docx", "PK\x03\x04", "plain");
    await runReader(refused.deps);
    expect(refused.finished).toEqual([
      { text: "This file couldn't be opened\nThis file looks damaged: its contents could not be unpacked.", ok: false },
    ]);
    const missing = reader("a.txt", "text", "plain", "missing");
    await runReader(missing.deps);
    expect(missing.finished).toEqual([{ text: NO_MODEL_SENTENCE, ok: false }]);
    expect(progressLine({ phase: "reading", done: 2, total: 5, ocrPages: 0 }, 65_000)).toBe("Reading page 2 of 5 (1:05)");
  });
});
