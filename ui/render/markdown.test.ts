import { describe, expect, it } from "vitest";
import { block, table } from "../structuring/testing";
import { escapeMarkdown, escapeMarkdownCell, renderMarkdown } from "./markdown";

describe("Markdown escaping", () => {
  it.each([
    ["a_b", "a\\_b"],
    ["2 * 3", "2 \\* 3"],
    ["C:\\path", "C:\\\\path"],
    ["use `npm`", "use \\`npm\\`"],
    ["[link](x)", "\\[link\\](x)"],
    ["<b>bold</b>", "\\<b\\>bold\\</b\\>"],
    ["a | b", "a | b"],
    ["plain & simple", "plain & simple"],
  ])("%j becomes %j", (text, escaped) => {
    expect(escapeMarkdown(text)).toBe(escaped);
  });

  it("escapes pipes in table cells only", () => {
    expect(escapeMarkdownCell("a | b_c")).toBe("a \\| b\\_c");
    expect(renderMarkdown([table([["x|y", "z"]])])).toBe("| x\\|y | z |\n| --- | --- |");
  });
});

describe("Markdown paragraph guard", () => {
  it.each([
    ["# tag", "\\# tag"],
    ["###### six", "\\###### six"],
    ["####### seven", "####### seven"],
    ["#hashtag", "#hashtag"],
    ["- dash", "\\- dash"],
    ["+ plus", "\\+ plus"],
    // The backslash goes before the "." or ")": before a digit it is not an escape
    // and would show as a stray character.
    ["1. Introduction", "1\\. Introduction"],
    ["2024) report", "2024\\) report"],
    ["3.5 litres", "3.5 litres"],
    // A marker alone is still a heading or list item when pasted.
    ["#", "\\#"],
    ["-", "\\-"],
    ["7.", "7\\."],
    ["* star", "\\* star"],
    ["---", "\\---"],
    ["-- -", "\\-- -"],
    ["--verbose flag", "\\--verbose flag"],
    ["-5 degrees", "-5 degrees"],
    ["~~~ tildes", "\\~~~ tildes"],
    ["a # b", "a # b"],
  ])("%j is written %j", (text, written) => {
    expect(renderMarkdown([block("paragraph", [text])])).toBe(written);
  });

  it("leaves captions alone: their opening star already keeps them from changing kind", () => {
    expect(renderMarkdown([block("caption", ["1. Figure"])])).toBe("*1. Figure*");
  });
});

describe("Markdown list item guard", () => {
  // The line as recognised, and the item as written after the list's own marker. The
  // line's first marker is removed first, so what is guarded is what follows it.
  it.each([
    ["# not a heading", "- \\# not a heading"],
    ["- # nested heading", "- \\# nested heading"],
    ["• + plus", "- \\+ plus"],
    ["- - dash", "- \\- dash"],
    ["1234. too many digits to be a marker", "- 1234\\. too many digits to be a marker"],
    ["- 7) seven", "- 7\\) seven"],
    ["- ---", "- \\---"],
    ["- ~~~ tildes", "- \\~~~ tildes"],
    ["7.", "- 7\\."],
    // Not markers, and nothing to guard.
    ["- -5 degrees", "- -5 degrees"],
    ["- 3.5 litres", "- 3.5 litres"],
    ["- a # b", "- a # b"],
    ["- #hashtag", "- #hashtag"],
  ])("%j is written %j", (text, written) => {
    expect(renderMarkdown([block("list", [text])])).toBe(written);
  });

  it("guards items of numbered lists the same way", () => {
    expect(renderMarkdown([block("list", ["1. 1. Intro", "2. # Scope"], { ordered: true })])).toBe(
      "1. 1\\. Intro\n2. \\# Scope",
    );
  });
});

describe("Markdown blocks", () => {
  it("writes heading levels, two when absent", () => {
    expect(renderMarkdown([block("heading", ["Top"], { level: 1 }), block("heading", ["Mid"]), block("heading", ["Low"], { level: 3 })])).toBe(
      "# Top\n\n## Mid\n\n### Low",
    );
  });

  it.each([
    ["no backticks", "npm test", "```"],
    ["a run of three", "echo ```", "````"],
    ["a run of five", "a ````` b", "``````"],
  ])("fences code with %s longer than any run inside", (_, code, fence) => {
    expect(renderMarkdown([block("code", [code])])).toBe(`${fence}\n${code}\n${fence}`);
  });

  it("keeps code unescaped and indented", () => {
    expect(renderMarkdown([block("code", ["def f(a_b):", "    return a_b * 2"])])).toBe(
      "```\ndef f(a_b):\n    return a_b * 2\n```",
    );
  });

  it("writes a one-row table as header and separator", () => {
    expect(renderMarkdown([table([["Name", "Owner"]])])).toBe("| Name | Owner |\n| --- | --- |");
  });
});
