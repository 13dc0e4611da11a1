// Behaviour shared across formats, and the rich format's HTML.
import { describe, expect, it } from "vitest";
import { block, part, table } from "../structuring/testing";
import { type Block, FORMAT_IDS, type HeadingLevel } from "../shared/types";
import { OUTPUT_FORMATS } from "./formats";
import { escapeHtml, renderHtml } from "./html";
import { renderMarkdown } from "./markdown";
import { renderBlocks, renderParts } from "./renderParts";

describe("every format", () => {
  const uneven = table([["Name", "Owner"], ["Docs", "Ada", "today"]]);

  it.each([
    ["plain", "Name\tOwner\t\nDocs\tAda\ttoday"],
    ["markdown", "| Name | Owner |  |\n| --- | --- | --- |\n| Docs | Ada | today |"],
    ["visual", "┌──────┬───────┬───────┐\n│ Name │ Owner │       │\n├──────┼───────┼───────┤\n│ Docs │ Ada   │ today │\n└──────┴───────┴───────┘"],
  ] as const)("pads short table rows in %s", (format, text) => {
    expect(renderBlocks([uneven], format).text).toBe(text);
  });

  it("pads short table rows in HTML", () => {
    expect(renderHtml([uneven])).toBe(
      "<table><thead><tr><th>Name</th><th>Owner</th><th></th></tr></thead>" +
        "<tbody><tr><td>Docs</td><td>Ada</td><td>today</td></tr></tbody></table>",
    );
  });

  it("renumbers ordered lists except in the visual layout", () => {
    const list = block("list", ["3. Foo", "4. Bar"], { ordered: true });
    expect(renderBlocks([list], "plain").text).toBe("1. Foo\n2. Bar");
    expect(renderBlocks([list], "markdown").text).toBe("1. Foo\n2. Bar");
    expect(renderBlocks([list], "rich").html).toBe("<ol><li>Foo</li><li>Bar</li></ol>");
    expect(renderBlocks([list], "visual").text).toBe("3. Foo\n4. Bar");
  });

  it("renders a part without blocks as empty text", () => {
    for (const format of FORMAT_IDS) expect(renderBlocks([], format).text).toBe("");
    expect(renderBlocks([], "rich").html).toBe("");
  });

  it("lists the formats in tab order with their labels", () => {
    expect(OUTPUT_FORMATS.map((format) => [format.id, format.tabLabel, format.messageLabel])).toEqual([
      ["plain", "Plain", "plain text"],
      ["rich", "Rich", "rich text"],
      ["markdown", "Markdown", "Markdown"],
      ["visual", "Visual", "Visual"],
    ]);
  });
});

describe("HTML", () => {
  it("escapes &, <, > and double quotes but not apostrophes", () => {
    expect(escapeHtml(`Tom & "Jerry" <3 it's &lt;`)).toBe("Tom &amp; &quot;Jerry&quot; &lt;3 it's &amp;lt;");
  });

  it.each([
    [block("heading", ["Untitled level"]), "<h2>Untitled level</h2>"],
    [block("heading", ["Top"], { level: 1 }), "<h1>Top</h1>"],
    [block("caption", ["Figure 1 <a>"]), "<p><em>Figure 1 &lt;a&gt;</em></p>"],
    [block("code", ["if (a < b) {", "  go();", "}"]), "<pre>if (a &lt; b) {\n  go();\n}</pre>"],
    [table([["Only", "header"]]), "<table><thead><tr><th>Only</th><th>header</th></tr></thead><tbody></tbody></table>"],
  ])("writes %#", (rendered, html) => {
    expect(renderHtml([rendered])).toBe(html);
  });
});

describe("heading levels from stored JSON", () => {
  // Stored trees are parsed without checks, so a level can be anything JSON holds.
  const withLevel = (level: unknown): Block => ({ ...block("heading", ["Title"]), level: level as HeadingLevel });

  it.each([
    [1, 1],
    [3, 3],
    [0, 1],
    [-4, 1],
    [7, 3],
    [2.5, 2],
    [1.9, 1],
    [Number.NaN, 2],
    [Number.POSITIVE_INFINITY, 2],
    ["1", 2],
    ['1><script>alert(1)</script><h1', 2],
    [null, 2],
    [{}, 2],
  ])("level %s renders at %i", (level, rendered) => {
    const heading = withLevel(level);
    expect(renderHtml([heading])).toBe(`<h${rendered}>Title</h${rendered}>`);
    expect(renderMarkdown([heading])).toBe(`${"#".repeat(rendered)} Title`);
  });
});

describe("renderParts", () => {
  const parts = [part([block("heading", ["One"]), block("paragraph", ["First"])]), part([block("paragraph", ["Second"])])];

  it("separates parts like blocks: a blank line in text, a line feed in HTML", () => {
    expect(renderParts(parts, "markdown").text).toBe("## One\n\nFirst\n\nSecond");
    expect(renderParts(parts, "rich")).toEqual({
      format: "rich",
      text: "One\n\nFirst\n\nSecond",
      html: "<h2>One</h2>\n<p>First</p>\n<p>Second</p>",
    });
  });

  it("lays each part out on its own grid", () => {
    const narrow = { x: 0.5, y: 0, w: 0.05, h: 0.03 };
    const first = part([{ type: "paragraph", lines: [{ id: 0, text: "right", raw: "right", box: narrow }] }]);
    expect(renderParts([first, first], "visual").text).toBe("right\n\nright");
  });
});
