import { describe, expect, it } from "vitest";
import type { Block } from "../shared/types";
import type { ModelRequest } from "../structuring/modelRequest";
import { block, table } from "../structuring/testing";
import { layoutTextLines, type DocumentContent, type DocumentLine, type DocumentPage, type TextLayoutEntry } from "./content";
import { documentChunks, largestGapSplit, splitIntoChunks, stackPages } from "./chunks";
import { joinWrappedListItems, mergeAcrossChunks } from "./stitch";
import { structureDocument } from "./structureDocument";

const model = { id: "qwen3-4b-instruct-2507", version: "q4_k_m-1" };
const now = () => new Date("2025-05-06T07:08:09.010Z");

function lineIdsOf(request: ModelRequest): number[] {
  return (JSON.parse(request.schema) as { properties: { lines: { prefixItems: { properties: { id: { const: number } } }[] } } }).properties.lines.prefixItems.map((item) => item.properties.id.const);
}

/**
 * A model stand-in: each request's lines become one paragraph, unless `fails` says the
 * request fails. Records the line texts of every request.
 */
function scriptedModel(fails: (lines: number, call: number) => boolean = () => false, texts?: (ids: number[]) => unknown) {
  const calls: { ids: number[]; request: ModelRequest }[] = [];
  const run = async (request: ModelRequest) => {
    const ids = lineIdsOf(request);
    calls.push({ ids, request });
    if (fails(ids.length, calls.length)) return "not json";
    return JSON.stringify(texts?.(ids) ?? { blocks: [{ type: "paragraph", lineIds: ids }], dropped: [] });
  };
  return { run, calls };
}

function textLines(count: number, gapAt: readonly number[] = [], text = (i: number) => `Line ${i}.`): DocumentLine[] {
  const entries: TextLayoutEntry[] = Array.from({ length: count }, (_, i) => ({ text: text(i), gapBefore: gapAt.includes(i) }));
  return layoutTextLines(entries);
}

function content(pages: DocumentPage[], kind: DocumentContent["kind"] = "txt"): DocumentContent {
  return { kind, name: "file", pages, ocrPages: 0 };
}

/** Lines of a page as a PDF gives them: fractions of the page, touching each other. */
const page = (n: number) =>
  Array.from({ length: n }, (_, i): DocumentLine => ({ id: i, text: `p${i}`, box: { x: 0, y: 0.1 + i * 0.01, w: 0.2, h: 0.01 }, confidence: null }));

const linesPage = (label: string, lines: DocumentLine[]): DocumentPage => ({ label, segments: [{ kind: "lines", lines, source: "text" }] });

describe("chunking", () => {
  it("cuts 150 lines at the widest gap between lines 60 and 80 and normalises each chunk", () => {
    const chunks = splitIntoChunks(textLines(150, [30, 70, 90]));
    expect(chunks.map((chunk) => chunk.length)).toEqual([70, 80]);
    const first = chunks[0];
    expect([first[0].id, first[69].id, first[0].box.y, first[0].box.h]).toEqual([0, 69, 0, 0.025]);
    // With no wider gap the cut falls as late as it can.
    expect(splitIntoChunks(textLines(150)).map((chunk) => chunk.length)).toEqual([80, 70]);
  });

  it("stacks pages below each other and labels chunks by their pages", () => {
    const stacked = stackPages([page(2), page(2)]);
    expect(stacked.map((line) => [line.id, line.group, Number(line.box.y.toFixed(3))])).toEqual([[0, 0, 0.1], [1, 0, 0.11], [2, 1, 0.135], [3, 1, 0.145]]);
    const items = documentChunks(content([linesPage("Page 1", page(50)), linesPage("Page 2", page(50)), linesPage("Page 3", page(5))], "pdf"));
    expect(items.map((item) => (item.kind === "chunk" ? `${item.label}:${item.lines.length}` : "blocks"))).toEqual(["Page 1 to Page 2:80", "Page 2 to Page 3:25"]);
  });

  it("keeps a file's blocks in place between runs of lines", () => {
    const items = documentChunks(
      content([
        { label: "Document", segments: [{ kind: "lines", lines: textLines(3), source: "text" }, { kind: "blocks", blocks: [block("heading", ["H"])] }, { kind: "lines", lines: textLines(2), source: "text" }] },
      ]),
    );
    expect(items.map((item) => item.kind + (item.kind === "chunk" ? item.lines.length : ""))).toEqual(["chunk3", "blocks", "chunk2"]);
  });

  it("splits a failing chunk at its widest middle gap", () => {
    expect(largestGapSplit(textLines(20, [3, 8, 12]))).toBe(8);
    expect(largestGapSplit(textLines(20))).toBe(5);
    expect(largestGapSplit(textLines(1))).toBe(0);
  });
});

describe("stitching", () => {
  it.each([
    ["paragraph cut mid-sentence", block("paragraph", ["The cut came after a"]), block("paragraph", ["word and went on"]), 2],
    ["paragraph ended with a full stop", block("paragraph", ["It ended."]), block("paragraph", ["and went on"]), null],
    ["paragraph continued by a capital", block("paragraph", ["No stop"]), block("paragraph", ["Then a new one"]), null],
    ["lists of the same kind", block("list", ["a"], { ordered: true }), block("list", ["b"], { ordered: true }), 2],
    ["lists of different kinds", block("list", ["a"]), block("list", ["b"], { ordered: true }), null],
    ["code", block("code", ["x"]), block("code", ["y"]), 2],
    ["table with its header repeated", table([["Name", "Qty"], ["Tea", "2"]]), table([["Name", "Qty"], ["Milk", "1"]]), 6],
    ["tables of different widths", table([["a", "b"]]), table([["a", "b", "c"]]), null],
    ["heading and paragraph", block("heading", ["A"]), block("paragraph", ["b"]), null],
  ] as const)("merges across chunks: %s", (_, a, b, lines) => {
    const merged = mergeAcrossChunks(a as Block, b as Block);
    expect(merged === null ? null : merged.lines.length).toBe(lines);
  });

  it("joins list items that wrapped onto the next line", () => {
    const item = (text: string, x: number, w: number, y: number) => ({ id: y, text, raw: text, box: { x, y, w, h: 0.02 } });
    const list: Block = {
      type: "list",
      lines: [
        item("- A long first item that runs to the edge of", 0.1, 0.8, 0.1),
        item("the column and on", 0.12, 0.3, 0.13),
        item("- Short item", 0.1, 0.2, 0.16),
        item("- Another long item ending with a full stop.", 0.1, 0.8, 0.19),
        item("lower case start", 0.12, 0.3, 0.22),
      ],
    };
    const joined = joinWrappedListItems(list);
    expect(joined.lines.map((line) => line.text)).toEqual([
      "- A long first item that runs to the edge of the column and on",
      "- Short item",
      "- Another long item ending with a full stop.",
      "lower case start",
    ]);
    expect(joined.lines[0].box).toEqual({ x: 0.1, y: 0.1, w: 0.8, h: 0.13 + 0.02 - 0.1 });
  });
});

describe("structureDocument", () => {
  it("structures chunks one after another, keeps the file's blocks and numbers every line", async () => {
    const model1 = scriptedModel();
    const progress: string[] = [];
    const doc = content([
      {
        label: "Document",
        segments: [
          { kind: "blocks", blocks: [block("heading", ["Title"], { level: 1 }), table([["a", "b"]])] },
          { kind: "lines", lines: textLines(150, [70], (i) => (i === 70 ? "continued here" : `Word ${i}`)), source: "text" },
        ],
      },
    ]);
    const part = await structureDocument(doc, { run: model1.run, os: "linux", model, now, onProgress: (p) => progress.push(`${p.phase} ${p.done}/${p.total}`) });
    expect(model1.calls.map((call) => call.ids.length)).toEqual([70, 80]);
    // The second chunk starts in lower case after a line without a stop, so the two paragraphs merge.
    expect(part.blocks.map((b) => b.type)).toEqual(["heading", "table", "paragraph"]);
    expect(part.blocks.flatMap((b) => b.lines.map((line) => line.id))).toEqual(Array.from({ length: 153 }, (_, i) => i));
    expect(progress).toEqual(["structuring 0/2", "structuring 1/2", "structuring 2/2"]);
    expect(part.meta).toMatchObject({
      blockCount: 3,
      lineCount: 153,
      capturedAt: "2025-05-06T07:08:09.010Z",
      os: "linux",
      modelId: model.id,
      modelVersion: model.version,
      source: { kind: "document", format: "txt", name: "file", pages: 1, ocrPages: 0 },
    });
  });

  it("retries warmer, then halves a chunk, and gives up on chunks under 12 lines", async () => {
    // Every request with more than 10 lines fails: 20 lines take four runs, then two halves of 10.
    const halving = scriptedModel((lines) => lines > 10);
    const part = await structureDocument(content([linesPage("Document", textLines(20, [10]))]), { run: halving.run, os: "linux", model, now });
    expect(halving.calls.map((call) => call.ids.length)).toEqual([20, 20, 20, 20, 10, 10]);
    expect(halving.calls.map((call) => call.request.args.slice(0, 4).join(" "))).toEqual([
      "--temp 0 -s 1",
      "--temp 0 -s 1",
      "--temp 0.3 -s 7",
      "--temp 0.3 -s 7",
      "--temp 0 -s 1",
      "--temp 0 -s 1",
    ]);
    // Every try at temperature 0 sends its lines' layout draft; the warmer ones send none.
    expect(halving.calls.map((call) => call.request.draft !== undefined)).toEqual([true, true, false, false, true, true]);
    expect(part.blocks).toHaveLength(2);

    const failing = scriptedModel(() => true);
    await expect(structureDocument(content([linesPage("Document", textLines(11))]), { run: failing.run, os: "linux", model, now })).rejects.toMatchObject({
      code: "structure_failed",
      message: "Couldn't structure part of this document. Nothing was copied.",
    });
    expect(failing.calls).toHaveLength(4);
  });

  it("names the pages of a failed chunk of a document of several pages", async () => {
    const pages = [linesPage("Page 1", page(40)), linesPage("Page 2", page(40)), linesPage("Page 3", page(5)), linesPage("Page 4", page(5))];
    const failing = scriptedModel((lines) => lines < 12);
    await expect(structureDocument(content(pages, "pdf"), { run: failing.run, os: "linux", model, now })).rejects.toMatchObject({
      code: "structure_failed",
      message: "Couldn't structure part of this document (Page 3 to Page 4). Nothing was copied.",
    });
  });

  it("stops between chunks, and a document without blocks has no text", async () => {
    const signal = { stopped: false };
    const stopping = scriptedModel((_, call) => {
      signal.stopped = true;
      return call > 1;
    });
    await expect(structureDocument(content([linesPage("Document", textLines(150))]), { run: stopping.run, os: "linux", model, now, signal })).rejects.toMatchObject({
      code: "stopped",
      message: "Stopped. Nothing was copied.",
    });
    expect(stopping.calls).toHaveLength(1);
    const dropping = scriptedModel(undefined, (ids: number[]) => ({ blocks: [], dropped: ids.map((lineId) => ({ lineId, reason: "page number" })) }));
    await expect(structureDocument(content([linesPage("Document", textLines(2))]), { run: dropping.run, os: "linux", model, now })).rejects.toMatchObject({ code: "no_text" });
  });
});
