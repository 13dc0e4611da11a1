import { describe, expect, it } from "vitest";
import type { Block, BlockKind, Box } from "../shared/types";
import { drawTable } from "./drawTable";
import { renderVisual } from "./visual";
import { wrapWords } from "./wrapWords";

const long = (length: number, char = "x"): string => char.repeat(length);

describe("wrapWords", () => {
  it.each([
    ["fills lines greedily", "aa bb cc dd", 5, ["aa bb", "cc dd"]],
    ["collapses runs of spaces", "  a    b  ", 10, ["a b"]],
    ["keeps a word that fits exactly", "abcde fg", 5, ["abcde", "fg"]],
    ["cuts a long word into width-sized pieces", "ab abcdefghijk cd", 5, ["ab", "abcde", "fghij", "k cd"]],
    ["starts a cut word on its own line", "abcdefgh", 4, ["abcd", "efgh"]],
    ["gives one empty line for nothing", "   ", 10, [""]],
    // Widths count UTF-16 units; a pair is never split, the piece is cut one shorter.
    ["never splits a surrogate pair", "ab😀cd", 3, ["ab", "😀c", "d"]],
    ["keeps a pair whole at width 1", "😀a", 1, ["😀", "a"]],
  ])("%s", (_, text, width, lines) => {
    expect(wrapWords(text, width)).toEqual(lines);
  });
});

describe("drawTable", () => {
  it("draws nothing for no rows or no cells", () => {
    expect(drawTable([])).toBe("");
    expect(drawTable([[]])).toBe("");
  });

  it("sizes columns to their longest cell, at least 1", () => {
    expect(drawTable([["", "Owner"], ["Docs", ""]]).split("\n")).toEqual([
      "┌──────┬───────┐",
      "│      │ Owner │",
      "├──────┼───────┤",
      "│ Docs │       │",
      "└──────┴───────┘",
    ]);
    expect(drawTable([[""]])).toBe("┌───┐\n│   │\n└───┘");
  });

  it("narrows the widest column first and wraps its cells", () => {
    // Two columns share 100 - 7 = 93 characters: the 120-wide column gives up 30.
    const lines = drawTable([[long(3), `${long(60)} ${long(59)}`]]).split("\n");
    expect(lines).toEqual([
      `┌─────┬${"─".repeat(92)}┐`,
      `│ xxx │ ${long(60).padEnd(90)} │`,
      `│     │ ${long(59).padEnd(90)} │`,
      `└─────┴${"─".repeat(92)}┘`,
    ]);
    expect(lines.every((line) => line.length === 100)).toBe(true);
  });

  it("narrows equal columns from the left", () => {
    const [top] = drawTable([[long(50), long(50)]]).split("\n");
    expect(top).toBe(`┌${"─".repeat(48)}┬${"─".repeat(49)}┐`);
  });

  it("draws 40 columns 1 wide, past the layout width", () => {
    const lines = drawTable([Array.from({ length: 40 }, (_, i) => `c${i}`)]).split("\n");
    expect(lines[0]).toBe(`┌${Array(40).fill("───").join("┬")}┐`);
    expect(lines.every((line) => line.length === 161)).toBe(true);
    expect(lines.slice(1, 4)).toEqual([
      "│" + Array.from({ length: 40 }, () => " c ").join("│") + "│",
      "│" + Array.from({ length: 40 }, (_, i) => ` ${String(i)[0]} `).join("│") + "│",
      "│" + Array.from({ length: 40 }, (_, i) => ` ${String(i)[1] ?? " "} `).join("│") + "│",
    ]);
  });
});

describe("renderVisual", () => {
  // Lines `perCharacter` wide per character, so one character of indent per that much x.
  function placed(type: BlockKind, items: [number, string][], perCharacter = 0.01): Block {
    const lines = items.map(([x, text], id) => {
      const box: Box = { x, y: id * 0.05, w: text.trim().length * perCharacter, h: 0.03 };
      return { id, text: text.trim().replace(/\s+/g, " "), raw: text.trimEnd(), box };
    });
    return { type, lines };
  }

  it("indents each line by its distance from the leftmost line", () => {
    // Binary-exact fractions: 0.1875 is 3 characters of 0.0625, 0.15625 is 2.5.
    const list = placed("list", [[0.125, "• Top"], [0.3125, "◦ nested"], [0.28125, "◦ half rounds up"]], 0.0625);
    expect(renderVisual([list])).toBe("• Top\n   ◦ nested\n   ◦ half rounds up");
  });

  it("places code by its box, not its leading spaces, and trims trailing space", () => {
    const code = placed("code", [[0.2, "        if (x) {   "], [0.24, "run(  a,   b);"], [0.2, "}"]]);
    expect(renderVisual([code])).toBe("if (x) {\n    run( a, b);\n}");
  });

  it("wraps at 100 characters and pulls far-right pieces back inside the width", () => {
    const paragraph = placed("paragraph", [[0, "a"], [0.9, `${long(96)} tail`]]);
    expect(renderVisual([paragraph]).split("\n")).toEqual(["a", `    ${long(96)}`, `${" ".repeat(90)}tail`]);
  });

  it("cuts a word longer than 100 characters into pieces of 100", () => {
    const [first, second] = renderVisual([placed("paragraph", [[0, long(250)]])]).split("\n");
    expect([first.length, second.length]).toEqual([100, 100]);
    expect(renderVisual([placed("paragraph", [[0, long(250)]])]).split("\n")[2]).toBe(long(50));
  });

  it("measures the character width as the median over non-empty lines", () => {
    // Ratios 0.01, 0.02 and 0.03 (and an empty line, ignored): the median is 0.02.
    const lines = [
      { id: 0, text: "abcd", raw: "abcd", box: { x: 0, y: 0, w: 0.04, h: 0.03 } },
      { id: 1, text: "ab", raw: "ab", box: { x: 0.1, y: 0.1, w: 0.04, h: 0.03 } },
      { id: 2, text: "a", raw: "a", box: { x: 0.2, y: 0.2, w: 0.03, h: 0.03 } },
      { id: 3, text: "", raw: "", box: { x: 0, y: 0.3, w: 0.5, h: 0.03 } },
    ];
    expect(renderVisual([{ type: "paragraph", lines }])).toBe("abcd\n     ab\n          a\n");
  });

  it("falls back to a width of 0.01 when lines have no width", () => {
    const lines = [
      { id: 0, text: "left", raw: "left", box: { x: 0.1, y: 0, w: 0, h: 0.03 } },
      { id: 1, text: "right", raw: "right", box: { x: 0.15, y: 0, w: 0, h: 0.03 } },
    ];
    expect(renderVisual([{ type: "caption", lines }])).toBe("left\n     right");
  });

  it("keeps the table unindented and separates blocks by a blank line", () => {
    const heading = placed("heading", [[0, "Team"]]);
    const cells = placed("table", [[0.3, "a"], [0.5, "b"]]);
    const grid: Block = { ...cells, rows: [cells.lines] };
    expect(renderVisual([heading, grid])).toBe("Team\n\n┌───┬───┐\n│ a │ b │\n└───┴───┘");
  });
});
