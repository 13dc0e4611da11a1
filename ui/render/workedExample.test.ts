// The worked example end to end: the example lines and answer, validated, then rendered
// in every format.
import { describe, expect, it } from "vitest";
import { validateStructure } from "../structuring/validateStructure";
import { EXAMPLE_ANSWER, EXAMPLE_LINES } from "../structuring/workedExample.fixture";
import { renderBlocks } from "./renderParts";

const blocks = validateStructure(EXAMPLE_LINES, EXAMPLE_ANSWER);

const PLAIN = [
  "Meeting notes",
  "",
  "We agreed to ship on Friday and review the results.",
  "",
  "Next steps",
  "",
  "- Write the changelog",
  "- Tag the release",
  "",
  "Name\tOwner",
  "Docs\tAda",
  "",
  "Run it with:",
  "",
  "npm run build",
  "npm test",
  "",
  "Then check the output.",
].join("\n");

describe("the worked example", () => {
  it("validates to 8 blocks holding 14 lines", () => {
    expect(blocks).toHaveLength(8);
    expect(blocks.flatMap((block) => block.lines)).toHaveLength(14);
  });

  it("renders as plain text", () => {
    expect(renderBlocks(blocks, "plain")).toEqual({ format: "plain", text: PLAIN });
  });

  it("renders as Markdown", () => {
    expect(renderBlocks(blocks, "markdown").text).toBe(
      [
        "# Meeting notes",
        "",
        "We agreed to ship on Friday and review the results.",
        "",
        "## Next steps",
        "",
        "- Write the changelog",
        "- Tag the release",
        "",
        "| Name | Owner |",
        "| --- | --- |",
        "| Docs | Ada |",
        "",
        "Run it with:",
        "",
        "```",
        "npm run build",
        "npm test",
        "```",
        "",
        "Then check the output.",
      ].join("\n"),
    );
  });

  it("renders as rich text with the plain text beside the HTML", () => {
    expect(renderBlocks(blocks, "rich")).toEqual({
      format: "rich",
      text: PLAIN,
      html: [
        "<h1>Meeting notes</h1>",
        "<p>We agreed to ship on Friday and review the results.</p>",
        "<h2>Next steps</h2>",
        "<ul><li>Write the changelog</li><li>Tag the release</li></ul>",
        "<table><thead><tr><th>Name</th><th>Owner</th></tr></thead><tbody><tr><td>Docs</td><td>Ada</td></tr></tbody></table>",
        "<p>Run it with:</p>",
        "<pre>npm run build\nnpm test</pre>",
        "<p>Then check the output.</p>",
      ].join("\n"),
    });
  });

  it("renders the visual layout by position, with the table boxed", () => {
    // One character is 0.01 wide here, so x 0.07 and 0.09 indent by 2 and 4 from x 0.05.
    expect(renderBlocks(blocks, "visual").text).toBe(
      [
        "Meeting notes",
        "",
        "We agreed to ship on Fri-",
        "day and review the results.",
        "",
        "Next steps",
        "",
        "  - Write the changelog",
        "  - Tag the release",
        "",
        "┌──────┬───────┐",
        "│ Name │ Owner │",
        "├──────┼───────┤",
        "│ Docs │ Ada   │",
        "└──────┴───────┘",
        "",
        "Run it with:",
        "",
        "    npm run build",
        "    npm test",
        "",
        "Then check the output.",
      ].join("\n"),
    );
  });
});
