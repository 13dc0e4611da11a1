import { describe, expect, it, vi } from "vitest";
import { readDocument } from "../../documents";
import type { ModelRequest } from "../../structuring/modelRequest";
import { NO_MODEL_SENTENCE } from "../documents/documentsController";
import { progressLine, runReader, type ReaderDeps } from "./readerRun";

async function paragraphModel(request: ModelRequest): Promise<string> {
  const ids = (JSON.parse(request.schema) as { properties: { lines: { prefixItems: { properties: { id: { const: number } } }[] } } }).properties.lines.prefixItems.map((item) => item.properties.id.const);
  return JSON.stringify({ blocks: [{ type: "heading", level: 1, lineIds: ids.slice(0, 1) }, { type: "paragraph", lineIds: ids.slice(1) }], dropped: [] });
}

function reader(name: string, text: string, format: string, state: "ready" | "missing" = "ready") {
  const bytes = new TextEncoder().encode(text);
  const finished: { text: string; ok: boolean }[] = [];
  const progress: string[] = [];
  const deps: ReaderDeps = {
    host: {
      readJob: async () => ({ name, format, size: bytes.length }),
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
    runModel: paragraphModel,
    recognisePage: null,
    recognisePicture: null,
    now: () => 0,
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
      "Finding headings, lists and tables: part 1 of 1 (0:00)",
      "Finding headings, lists and tables: part 1 of 1 done (0:00)",
    ]);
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
