import { describe, expect, it } from "vitest";
import { block, part, table } from "../structuring/testing";
import type { Part } from "../shared/types";
import { buildPassages, formatPassages, groupPassages, type LivePassage } from "./passages";
import { applyPassageTexts } from "./writeBack";

const box = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });

function sample(): Part {
  const paragraph = block("paragraph", ["Ask Tom Reed about the", "new office on Fri-", "day morning."]);
  paragraph.lines[0].box = box(0.1, 0.2, 0.5, 0.03);
  paragraph.lines[1].box = box(0.1, 0.24, 0.6, 0.03);
  paragraph.lines[2].box = box(0.05, 0.28, 0.3, 0.03);
  return part([
    block("heading", ["Notes"], { level: 1 }),
    paragraph,
    block("list", ["• Call Tom", "• Book   room"], { ordered: false }),
    table([
      ["Name", "Phone"],
      ["Tom", "020 7946 0018"],
    ]),
    block("code", ["  login(user, 'pw')"]),
  ]);
}

function changed(passages: LivePassage[], edits: Record<number, string>): LivePassage[] {
  return passages.map((passage) => (passage.id in edits ? { ...passage, current: edits[passage.id] } : passage));
}

describe("passages", () => {
  it("makes one passage per heading, paragraph, item, cell and code line, in order", () => {
    const passages = buildPassages([sample()]);
    expect(passages.map(({ id, kind, text, at }) => ({ id, kind, text, at }))).toEqual([
      { id: 0, kind: "heading", text: "Notes", at: { part: 0, block: 0 } },
      { id: 1, kind: "paragraph", text: "Ask Tom Reed about the new office on Friday morning.", at: { part: 0, block: 1 } },
      { id: 2, kind: "item", text: "Call Tom", at: { part: 0, block: 2, line: 0 } },
      { id: 3, kind: "item", text: "Book room", at: { part: 0, block: 2, line: 1 } },
      { id: 4, kind: "cell", text: "Name", at: { part: 0, block: 3, row: 0, col: 0 } },
      { id: 5, kind: "cell", text: "Phone", at: { part: 0, block: 3, row: 0, col: 1 } },
      { id: 6, kind: "cell", text: "Tom", at: { part: 0, block: 3, row: 1, col: 0 } },
      { id: 7, kind: "cell", text: "020 7946 0018", at: { part: 0, block: 3, row: 1, col: 1 } },
      { id: 8, kind: "code", text: "  login(user, 'pw')", at: { part: 0, block: 4, line: 0 } },
    ]);
    expect(formatPassages(changed(passages, { 8: "  a\t b" }).slice(7))).toBe("[7] 020 7946 0018\n[8]  a b");
  });

  it("groups by at most 260 words and 12 passages; a longer passage stands alone", () => {
    const words = (n: number) => ({ current: Array(n).fill("w").join(" ") });
    const sizes = (groups: { current: string }[][]) => groups.map((group) => group.length);
    expect(sizes(groupPassages([words(200), words(60), words(1)]))).toEqual([2, 1]);
    expect(sizes(groupPassages([words(10), words(300), words(10)]))).toEqual([1, 1, 1]);
    expect(sizes(groupPassages(Array.from({ length: 25 }, () => words(1))))).toEqual([12, 12, 1]);
  });
});

describe("writing passages back", () => {
  it("makes a changed three-line paragraph one line with the box around all three", () => {
    const original = sample();
    const snapshot = structuredClone(original);
    const passages = changed(buildPassages([original]), { 1: "Ask Person A about the new office on Friday morning." });
    const [cleaned] = applyPassageTexts([original], passages);
    const firstId = original.blocks[1].lines[0].id;
    expect(cleaned.blocks[1].lines).toEqual([
      {
        id: firstId,
        text: "Ask Person A about the new office on Friday morning.",
        raw: "Ask Person A about the new office on Friday morning.",
        box: { x: 0.05, y: 0.2, w: expect.closeTo(0.65, 9), h: expect.closeTo(0.11, 9) },
      },
    ]);
    expect(cleaned.meta).toEqual({ ...original.meta, lineCount: original.meta.lineCount - 2 });
    // The original is left as it was, and untouched blocks are passed on as they are.
    expect(original).toEqual(snapshot);
    expect(cleaned.blocks[0]).toBe(original.blocks[0]);
  });

  it("changes items, cells and code lines in place and counts the words again", () => {
    const original = sample();
    const passages = changed(buildPassages([original]), {
      2: "Call Person A now",
      6: "Person A",
      7: "[phone]",
      8: "  login(user, '[password]')",
    });
    const [cleaned] = applyPassageTexts([original], passages);
    const [, , list, grid, code] = cleaned.blocks;
    // The item loses its bullet: the new text replaces the whole line.
    expect(list.lines.map((line) => [line.id, line.text])).toEqual([
      [original.blocks[2].lines[0].id, "Call Person A now"],
      [original.blocks[2].lines[1].id, "• Book room"],
    ]);
    expect(grid.rows?.map((row) => row.map((cell) => cell.text))).toEqual([
      ["Name", "Phone"],
      ["Person A", "[phone]"],
    ]);
    expect(grid.lines).toEqual(grid.rows?.flat());
    expect(grid.rows?.[1][1].box).toEqual(original.blocks[3].rows?.[1][1].box);
    expect(code.lines[0]).toMatchObject({ text: "login(user, '[password]')", raw: "  login(user, '[password]')" });
    // Two words more for the item, one more for the name cell, two fewer for the phone cell.
    expect(cleaned.meta.wordCount).toBe(original.meta.wordCount + 1);
  });

  it("passes unchanged parts on as they are", () => {
    const parts = [sample(), sample()];
    const passages = buildPassages(parts);
    const edited = changed(passages, { [passages.length - 1]: "x" });
    const cleaned = applyPassageTexts(parts, edited);
    expect(cleaned[0]).toBe(parts[0]);
    expect(cleaned[1]).not.toBe(parts[1]);
  });
});
