import { describe, expect, it } from "vitest";
import { block, table } from "./testing";
import { blockText, boundingBox, codeText, padRows, tableCellTexts } from "./blockContent";
import { countPartLines, countPartWords, makePart } from "./counts";
import { listItemText } from "./listMarkers";
import { countWords, joinLines, normaliseText, splitWords, trimTrailingWhitespace } from "./text";

describe("normaliseText", () => {
  it.each([
    ["  two  spaces\tand tab ", "two spaces and tab"],
    ["line\r\nbreak", "line break"],
    ["no\u00a0break\u2003em\u3000ideographic", "no break em ideographic"],
    ["next\u0085line", "next line"],
    // The byte-order mark is not white space and must survive.
    ["\ufeffkeep", "\ufeffkeep"],
    [" \t\n", ""],
  ])("%j becomes %j", (input, expected) => {
    expect(normaliseText(input)).toBe(expected);
  });
});

describe("trimTrailingWhitespace", () => {
  const longRun = " ".repeat(80_000);
  it.each([
    ["indentation and inner spacing stay", "  indented\tinner  gap \t ", "  indented\tinner  gap"],
    ["every kind of white space goes", "wide\u3000\u00a0\u2003\u0085\r\n", "wide"],
    ["the byte-order mark is not white space", "keeps the mark\ufeff", "keeps the mark\ufeff"],
    ["nothing to remove", "untouched", "untouched"],
    ["only white space", " \t\n", ""],
    ["empty", "", ""],
    // Long runs: one that does not reach the end stays, one that does goes.
    ["a long run before a letter", `${longRun}x`, `${longRun}x`],
    ["a long run at the end", `x${longRun}`, "x"],
    ["long runs on both sides of a letter", `${longRun}x${longRun}`, `${longRun}x`],
  ])("%s", (_, input, expected) => {
    expect(trimTrailingWhitespace(input)).toBe(expected);
  });
});

describe("words", () => {
  it.each([
    ["We agreed, on  Friday.", ["We", "agreed,", "on", "Friday."]],
    ["\u00a0 ", []],
    ["Привет мир 世界", ["Привет", "мир", "世界"]],
  ])("%j splits into %j", (text, words) => {
    expect(splitWords(text)).toEqual(words);
    expect(countWords(text)).toBe(words.length);
  });
});

describe("joinLines", () => {
  it.each([
    [["We agreed to ship on Fri-", "day and review the results."], "We agreed to ship on Friday and review the results."],
    [["2-", "day"], "2- day"],
    [["Fri-", "Day"], "Fri- Day"],
    [["Fri-", "über"], "Fri- über"],
    [["inter-", "nation-", "alisation"], "internationalisation"],
    [["  first ", "", "   ", "second  line "], "first second line"],
    [["-", "dash"], "- dash"],
    [[], ""],
  ])("%j joins as %j", (texts, joined) => {
    expect(joinLines(texts)).toBe(joined);
  });
});

describe("listItemText", () => {
  it.each([
    ["- Write the changelog", "Write the changelog"],
    ["• Bullet", "Bullet"],
    ["▫ small square", "small square"],
    ["— em dash", "em dash"],
    ["·  middle dot", "middle dot"],
    ["12. twelfth", "twelfth"],
    ["123) third", "third"],
    ["(3) Tag it", "Tag it"],
    ["b) letter", "letter"],
    ["(C) capital", "capital"],
    ["- - nested", "- nested"],
    // Not markers: nothing follows, no whitespace, or too many digits.
    ["-", "-"],
    ["-5 degrees", "-5 degrees"],
    ["3.5 litres", "3.5 litres"],
    ["a.m. start", "a.m. start"],
    ["1234. too long", "1234. too long"],
    ["ab) two letters", "ab) two letters"],
  ])("%j gives %j", (text, item) => {
    expect(listItemText(text)).toBe(item);
  });
});

describe("block content", () => {
  it("pads short rows to the longest row", () => {
    const grid = table([["Name", "Owner"], ["Docs", "Ada", "today"]]);
    expect(padRows(tableCellTexts(grid))).toEqual([
      ["Name", "Owner", ""],
      ["Docs", "Ada", "today"],
    ]);
  });

  it("keeps code lines raw and joined by line feeds", () => {
    expect(codeText(block("code", ["if (x) {  ", "    run();\t", "}"]))).toBe("if (x) {\n    run();\n}");
  });

  it("joins a block's lines hyphen-aware", () => {
    expect(blockText(block("paragraph", ["Fri-", "day and review"]))).toBe("Friday and review");
  });

  it("bounds boxes by their outer edges, all zeros for none", () => {
    const boxes = [
      { box: { x: 0.2, y: 0.1, w: 0.3, h: 0.05 } },
      { box: { x: 0.1, y: 0.3, w: 0.1, h: 0.1 } },
    ];
    const box = boundingBox(boxes);
    expect(box.x).toBe(0.1);
    expect(box.y).toBe(0.1);
    expect(box.w).toBeCloseTo(0.4);
    expect(box.h).toBeCloseTo(0.3);
    expect(boundingBox([])).toEqual({ x: 0, y: 0, w: 0, h: 0 });
  });
});

describe("part counts", () => {
  it.each([
    ["a hyphenated paragraph counts the joined word once", [block("paragraph", ["Fri-", "day and review"])], 3, 2],
    ["list items count without markers and are not joined", [block("list", ["Fri-", "day and review"])], 4, 2],
    ["markers are not words", [block("list", ["- one", "2. two three"])], 3, 2],
    ["a table of 2 and 3 cells counts 5 lines", [table([["a", "b"], ["c d", "e", "f"]])], 6, 5],
    // Rows are what count, whatever kind the model gave the block.
    ["rows count by cells on any kind", [{ ...table([["a", "b c"]]), type: "paragraph" as const }], 3, 2],
    ["no blocks", [], 0, 0],
  ])("%s", (_, blocks, words, lines) => {
    expect(countPartWords(blocks)).toBe(words);
    expect(countPartLines(blocks)).toBe(lines);
  });
});

describe("makePart", () => {
  const origin = { capturedAt: "2025-01-02T03:04:05.678Z", os: "linux", modelId: "m", modelVersion: "1" };

  it("stores the counts first, then where the part came from", () => {
    const made = makePart([block("paragraph", ["two words"]), table([["a", "b"]])], origin);
    expect(JSON.stringify(made.meta)).toBe(
      '{"wordCount":4,"lineCount":3,"blockCount":2,"capturedAt":"2025-01-02T03:04:05.678Z","os":"linux","modelId":"m","modelVersion":"1"}',
    );
  });

  it("recounts from the blocks when given an earlier part's metadata, keeping its source", () => {
    const source = { kind: "document" as const, format: "pdf", name: "a.pdf", pages: 2, ocrPages: 1 };
    const stale = { wordCount: 99, lineCount: 99, blockCount: 99, ...origin, source };
    expect(makePart([block("heading", ["Title"])], stale).meta).toEqual({
      wordCount: 1,
      lineCount: 1,
      blockCount: 1,
      ...origin,
      source,
    });
  });
});
