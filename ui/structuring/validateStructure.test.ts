import { describe, expect, it } from "vitest";
import type { Block, InputLine } from "../shared/types";
import { checkWords } from "./checkWords";
import { StructureError } from "./errors";
import { resolveBlocks } from "./resolveBlocks";
import { joinLines, splitWords } from "./text";
import { validateStructure } from "./validateStructure";
import { EXAMPLE_ANSWER, EXAMPLE_LINES } from "./workedExample.fixture";

const example = JSON.parse(EXAMPLE_ANSWER) as { blocks: Record<string, unknown>[]; dropped: unknown[] };

/** The example answer with one block or the dropped list changed. */
function variant(change: (answer: typeof example) => void): string {
  const answer = structuredClone(example);
  change(answer);
  return JSON.stringify(answer);
}

function inputLines(...texts: string[]): InputLine[] {
  return texts.map((text, id) => ({ id, text, box: { x: 0, y: id * 0.1, w: 0.5, h: 0.05 }, confidence: null }));
}

function rejection(lines: readonly InputLine[], answer: string): { code: string; message: string } {
  try {
    validateStructure(lines, answer);
  } catch (error) {
    if (error instanceof StructureError) return { code: error.code, message: error.message };
    throw error;
  }
  throw new Error("the answer was accepted");
}

describe("validateStructure on the worked example", () => {
  it("resolves 8 blocks holding 14 lines, leaving out the dropped page number", () => {
    const blocks = validateStructure(EXAMPLE_LINES, EXAMPLE_ANSWER);
    expect(blocks.map((block) => block.type)).toEqual([
      "heading", "paragraph", "heading", "list", "table", "paragraph", "code", "paragraph",
    ]);
    const ids = blocks.flatMap((block) => block.lines.map((line) => line.id));
    expect(ids).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(blocks[0]).toEqual({
      type: "heading",
      lines: [{ id: 0, text: "Meeting notes", raw: "Meeting notes", box: EXAMPLE_LINES[0].box }],
      level: 1,
    });
    expect(blocks[3].ordered).toBe(false);
    expect(blocks[4].rows?.map((row) => row.map((cell) => cell.text))).toEqual([["Name", "Owner"], ["Docs", "Ada"]]);
    // The serialised field order is the stored order of tree_json.
    expect(Object.keys(blocks[4])).toEqual(["type", "lines", "rows"]);
  });
});

describe("rejected answers", () => {
  const lines = EXAMPLE_LINES;
  it.each([
    ["not JSON", "{blocks:", "invalid_json", /^Model output was not valid JSON: .+/],
    ["null", "null", "invalid_shape", "Model output has the wrong shape: top level is not an object"],
    ["a number", "7", "invalid_shape", "Model output has the wrong shape: top level is not an object"],
    ["an array", "[]", "invalid_shape", "Model output has the wrong shape: blocks is not an array"],
    ["no dropped", '{"blocks":[]}', "invalid_shape", "Model output has the wrong shape: dropped is not an array"],
    ["a block that is not an object", variant((a) => { a.blocks[2] = 3 as never; }), "invalid_shape",
      "Model output has the wrong shape: blocks[2] is not an object"],
    ["an unknown kind", variant((a) => { a.blocks[1].type = "quote"; }), "invalid_shape",
      "Model output has the wrong shape: blocks[1].type is not allowed"],
    ["empty lineIds", variant((a) => { a.blocks[5].lineIds = []; }), "invalid_shape",
      "Model output has the wrong shape: blocks[5].lineIds must be a non-empty integer array"],
    ["a fractional id", variant((a) => { a.blocks[5].lineIds = [1.5]; }), "invalid_shape",
      "Model output has the wrong shape: blocks[5].lineIds must be a non-empty integer array"],
    ["an id as a string", variant((a) => { a.blocks[5].lineIds = ["10"]; }), "invalid_shape",
      "Model output has the wrong shape: blocks[5].lineIds must be a non-empty integer array"],
    ["level 4", variant((a) => { a.blocks[0].level = 4; }), "invalid_shape",
      "Model output has the wrong shape: blocks[0].level must be 1, 2 or 3"],
    ["level null", variant((a) => { a.blocks[2].level = null; }), "invalid_shape",
      "Model output has the wrong shape: blocks[2].level must be 1, 2 or 3"],
    ['ordered "yes"', variant((a) => { a.blocks[3].ordered = "yes"; }), "invalid_shape",
      "Model output has the wrong shape: blocks[3].ordered must be boolean"],
    ["rows of numbers", variant((a) => { a.blocks[4].rows = [6, 7, 8, 9]; }), "invalid_shape",
      "Model output has the wrong shape: blocks[4].rows must be an array of integer arrays"],
    // Blocks are all checked before any dropped entry.
    ["a bad block after a bad drop", variant((a) => { a.dropped = [1]; a.blocks[7].type = "x"; }), "invalid_shape",
      "Model output has the wrong shape: blocks[7].type is not allowed"],
    ["a drop that is not an object", variant((a) => { a.dropped = [null]; }), "invalid_shape",
      "Model output has the wrong shape: dropped[0] is not an object"],
    ["a drop without an id", variant((a) => { a.dropped = [{ lineId: 14.5, reason: "x" }]; }), "invalid_shape",
      "Model output has the wrong shape: dropped[0].lineId must be an integer"],
    ["a drop without a reason", variant((a) => { a.dropped = [{ lineId: 14 }]; }), "invalid_shape",
      "Model output has the wrong shape: dropped[0].reason must be a string"],
    ["an invented line", variant((a) => { a.blocks[7].lineIds = [13, 15]; }), "unknown_line",
      "block 7 references line 15, which does not exist"],
    ["an invented dropped line", variant((a) => { a.dropped.push({ lineId: 40, reason: "x" }); }), "unknown_line",
      "dropped references line 40, which does not exist"],
    ["rows of a paragraph naming no line", variant((a) => { a.blocks[5].rows = [[99]]; }), "unknown_line",
      "line 99 does not exist"],
    ["a line in two blocks", variant((a) => { a.blocks[7].lineIds = [12, 13]; }), "line_reused",
      "Line 12 is used by both block 6 and block 7"],
    ["a line twice in one block", variant((a) => { a.blocks[7].lineIds = [13, 13]; }), "line_reused",
      "Line 13 is used by both block 7 and block 7"],
    ["a line in a block and dropped", variant((a) => { a.dropped.push({ lineId: 2, reason: "x" }); }), "line_reused",
      "Line 2 is used by both block 1 and dropped"],
    ["a table without rows", variant((a) => { delete a.blocks[4].rows; }), "table_mismatch",
      "Table block 4 has no rows"],
    ["a table with empty rows", variant((a) => { a.blocks[4].rows = []; }), "table_mismatch",
      "Table block 4 has no rows"],
    ["table rows in another order", variant((a) => { a.blocks[4].lineIds = [6, 8, 7, 9]; }), "table_mismatch",
      "Table block 4 rows do not match its lineIds in order"],
    ["table rows missing a cell", variant((a) => { a.blocks[4].rows = [[6, 7], [8]]; }), "table_mismatch",
      "Table block 4 rows do not match its lineIds in order"],
    ["the page number left out", variant((a) => { a.dropped = []; }), "line_unaccounted",
      "Line 14 was neither used nor dropped"],
  ])("%s", (_, answer, code, message) => {
    const error = rejection(lines, answer);
    expect(error.code).toBe(code);
    if (typeof message === "string") expect(error.message).toBe(message);
    else expect(error.message).toMatch(message);
  });

  it("names the error StructureError", () => {
    expect(() => validateStructure(lines, "null")).toThrow(expect.objectContaining({ name: "StructureError" }));
  });
});

describe("accepted answers", () => {
  it("takes ids in any order and joins lines in the answer's order", () => {
    const lines = inputLines("second half", "first half");
    const [paragraph] = validateStructure(lines, '{"blocks":[{"type":"paragraph","lineIds":[1,0]}],"dropped":[]}');
    expect(paragraph.lines.map((line) => line.text)).toEqual(["first half", "second half"]);
  });

  it("accepts a table row that is empty", () => {
    const lines = inputLines("Name", "Owner");
    const [grid] = validateStructure(lines, '{"blocks":[{"type":"table","lineIds":[0,1],"rows":[[0,1],[]]}],"dropped":[]}');
    expect(grid.rows?.map((row) => row.length)).toEqual([2, 0]);
  });

  it("ignores unknown keys, so text written by the model never reaches the part", () => {
    const lines = inputLines("Real text");
    const [paragraph] = validateStructure(
      lines,
      '{"blocks":[{"type":"paragraph","lineIds":[0],"text":"Invented text"}],"dropped":[],"note":"x"}',
    );
    expect(paragraph).toEqual({ type: "paragraph", lines: [expect.objectContaining({ text: "Real text" })] });
  });

  it("accepts every line dropped", () => {
    const lines = inputLines("Page 3", "File Edit View");
    const answer = '{"blocks":[],"dropped":[{"lineId":0,"reason":""},{"lineId":1,"reason":"UI chrome"}]}';
    expect(validateStructure(lines, answer)).toEqual([]);
  });

  it("normalises text, keeps raw text without trailing space, and accepts 2.0 as an id", () => {
    const lines = inputLines("  indented\tcode   ");
    const [code] = validateStructure(lines, '{"blocks":[{"type":"code","lineIds":[0.0]}],"dropped":[]}');
    expect(code.lines[0]).toMatchObject({ id: 0, text: "indented code", raw: "  indented\tcode" });
  });

  it("gives a table's lines and rows their own records", () => {
    const lines = inputLines("a", "b");
    const [grid] = validateStructure(lines, '{"blocks":[{"type":"table","lineIds":[0,1],"rows":[[0,1]]}],"dropped":[]}');
    expect(grid.lines[0]).toEqual(grid.rows?.[0][0]);
    expect(grid.lines[0]).not.toBe(grid.rows?.[0][0]);
  });
});

describe("checkWords", () => {
  const resolved = (lines: InputLine[], blocks: string): Block[] =>
    resolveBlocks(lines, JSON.parse(`{"blocks":${blocks},"dropped":[]}`));

  it("accepts a word hyphenated over two lines", () => {
    const lines = inputLines("We ship on Fri-", "day, then rest.");
    expect(() => checkWords(lines, resolved(lines, '[{"type":"paragraph","lineIds":[0,1]}]'))).not.toThrow();
  });

  it.each([
    [["inter-", "nation-", "alisation"], "internationalisation"],
    [["The word anti-", "dis-", "establishment was long."], "antidisestablishment"],
    [["a pseudo-", "pseudo-", "hypo-", "parathyroidism case"], "pseudopseudohypoparathyroidism"],
    // A block that ends on the middle part keeps the half-joined word, as over two lines.
    [["The word anti-", "dis-"], "antidis-"],
  ])("accepts a word hyphenated over several lines: %j", (texts, word) => {
    const lines = inputLines(...texts);
    const blocks = resolved(lines, `[{"type":"paragraph","lineIds":[${texts.map((_, i) => i).join(",")}]}]`);
    expect(splitWords(joinLines(texts))).toContain(word);
    expect(() => checkWords(lines, blocks)).not.toThrow();
    // The same lines as a list are never joined, so nothing is invented either way.
    expect(() => checkWords(lines, resolved(lines, `[{"type":"list","lineIds":[${texts.map((_, i) => i).join(",")}]}]`))).not.toThrow();
  });

  it("rejects a line whose text differs from its recognised line", () => {
    const lines = inputLines("Total 40");
    const blocks = resolved(lines, '[{"type":"paragraph","lineIds":[0]}]');
    blocks[0].lines[0] = { ...blocks[0].lines[0], text: "Total 400" };
    expect(() => checkWords(lines, blocks)).toThrow(
      expect.objectContaining({ code: "text_mismatch", message: "Block 0 line 0 text does not equal its OCR line" }),
    );
  });

  it("checks a table's cells as well as its lines", () => {
    const lines = inputLines("Total", "40");
    const blocks = resolved(lines, '[{"type":"table","lineIds":[0,1],"rows":[[0,1]]}]');
    blocks[0].rows![0][1] = { ...blocks[0].rows![0][1], text: "400" };
    expect(() => checkWords(lines, blocks)).toThrow("Block 0 line 1 text does not equal its OCR line");
  });
});
