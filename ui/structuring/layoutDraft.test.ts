import { describe, expect, it } from "vitest";
import type { InputLine } from "../shared/types";
import { layoutDraft } from "./layoutDraft";
import { LINE_TAGS } from "./parseAnswer";
import { validateStructure } from "./validateStructure";

// One line of a small layout: its text, left edge, top and height (fractions of the
// region); its width follows from the text.
type Placed = [text: string, x: number, y: number, h: number];

const layout = (...placed: Placed[]): InputLine[] =>
  placed.map(([text, x, y, h], id) => ({ id, text, box: { x, y, w: text.length * 0.009, h }, confidence: null }));

const tagsOf = (lines: InputLine[]) => layoutDraft(lines).tags.map((entry) => entry.tag);

describe("layout draft", () => {
  it.each<[string, Placed[], string[]]>([
    [
      "a heading and two paragraphs apart",
      [
        ["Release notes", 0.05, 0.05, 0.08],
        ["The new build starts twice as fast and", 0.05, 0.18, 0.04],
        ["uses less memory on large files.", 0.05, 0.23, 0.04],
        ["Thanks to everyone who tested it.", 0.05, 0.33, 0.04],
      ],
      ["h1", "p", "p+", "p"],
    ],
    [
      "a sub-heading a third larger than the text",
      [
        ["Next steps", 0.05, 0.05, 0.053],
        ["We will write the changelog tomorrow.", 0.05, 0.15, 0.04],
      ],
      ["h2", "p"],
    ],
    [
      "a bulleted and a numbered list",
      [
        ["Bring these for the hike:", 0.05, 0.05, 0.04],
        ["• Rain jacket", 0.08, 0.12, 0.04],
        ["• Water bottle", 0.08, 0.17, 0.04],
        ["1. Meet at the station", 0.08, 0.27, 0.04],
        ["2. Take the early train", 0.08, 0.32, 0.04],
      ],
      ["p", "ul", "ul", "ol", "ol"],
    ],
    [
      "a table of one line per cell, read row by row",
      [
        ["Team roster", 0.05, 0.05, 0.053],
        ["Name", 0.05, 0.15, 0.04],
        ["Role", 0.3, 0.15, 0.04],
        ["Ada Byron", 0.05, 0.21, 0.04],
        ["Engineer", 0.3, 0.21, 0.04],
        ["Sam Okoro", 0.05, 0.27, 0.04],
        ["Designer", 0.3, 0.27, 0.04],
      ],
      ["h2", "row", "cell", "row", "cell", "row", "cell"],
    ],
    [
      "indented commands after a colon, then a sentence",
      [
        ["Run it with these commands:", 0.05, 0.05, 0.04],
        ["npm install", 0.09, 0.14, 0.04],
        ["npm run build", 0.09, 0.19, 0.04],
        ["Then open the page in a browser.", 0.05, 0.28, 0.04],
      ],
      ["p", "code", "code", "p"],
    ],
    [
      "a terminal session, its output included",
      [
        ["$ git status", 0.05, 0.05, 0.04],
        ["On branch main", 0.05, 0.1, 0.04],
        ["nothing to commit, working tree clean", 0.05, 0.15, 0.04],
      ],
      ["code", "code", "code"],
    ],
    [
      "code by its syntax at any indentation",
      [
        ["def total(items):", 0.05, 0.05, 0.04],
        ["result = 0", 0.09, 0.1, 0.04],
        ["return result", 0.09, 0.15, 0.04],
      ],
      ["code", "code", "code"],
    ],
    [
      "chrome at the edges: a bar of links above, a page number below",
      [
        ["Home", 0.05, 0.02, 0.03],
        ["News", 0.2, 0.02, 0.03],
        ["Sport", 0.35, 0.02, 0.03],
        ["Bridge reopens after repairs", 0.05, 0.12, 0.08],
        ["The old bridge over the canal reopened on Monday.", 0.05, 0.25, 0.04],
        ["Page 3", 0.8, 0.92, 0.03],
      ],
      ["drop", "drop", "drop", "h1", "p", "drop"],
    ],
    [
      "a small button under a dialog's text, but not a closing line of text",
      [
        ["The disk is full. Free some space and try again.", 0.05, 0.1, 0.04],
        ["Thanks, Priya", 0.05, 0.2, 0.04],
        ["OK", 0.05, 0.3, 0.03],
      ],
      ["p", "p", "drop"],
    ],
    [
      "a name above a longer message: wrapped lines fill the width, so the name is a block",
      [
        ["Maya Chen", 0.05, 0.05, 0.04],
        ["Are we still on for lunch tomorrow at noon?", 0.05, 0.1, 0.04],
      ],
      ["p", "p"],
    ],
    [
      "a figure's caption",
      [
        ["Rain fell in every month of the year.", 0.05, 0.05, 0.04],
        ["Figure 2: monthly rainfall in millimetres", 0.05, 0.3, 0.035],
        ["The autumn storms brought the total back.", 0.05, 0.4, 0.04],
      ],
      ["p", "caption", "p"],
    ],
    [
      "two columns read one after the other",
      [
        ["The library extends its", 0.05, 0.1, 0.04],
        ["opening hours next week.", 0.05, 0.15, 0.04],
        ["Sunny with a light wind,", 0.55, 0.1, 0.04],
        ["rising to 24 degrees.", 0.55, 0.15, 0.04],
      ],
      ["p", "p+", "p", "p+"],
    ],
    [
      // Recognition boxes hug the glyphs: a line without descenders is lower but no smaller.
      "glyph-tight heights, where a line without descenders is not small print",
      [
        ["Weekly update", 0.05, 0.05, 0.072],
        ["Here is what happened this week:", 0.05, 0.16, 0.057],
        ["- The office move is planned for May", 0.08, 0.24, 0.057],
        ["- The kitchen gets a coffee machine", 0.08, 0.32, 0.057],
        ["Meet the new team at ten", 0.05, 0.42, 0.045],
      ],
      ["h2", "p", "ul", "ul", "p"],
    ],
    [
      // A paragraph line without descenders, lower than its neighbours, tells that the boxes
      // hug the glyphs, so a title of no lower height than the text is larger text.
      "glyph-tight heights told by a paragraph's own lines",
      [
        ["Local news", 0.05, 0.05, 0.045],
        ["The library extends its", 0.05, 0.15, 0.045],
        ["opening hours to ten at", 0.05, 0.22, 0.045],
        ["night from next week.", 0.05, 0.29, 0.045],
        ["the afternoon.", 0.05, 0.36, 0.035],
      ],
      ["h2", "p", "p+", "p+", "p+"],
    ],
  ])("%s", (_, placed, tags) => {
    expect(tagsOf(layout(...placed))).toEqual(tags);
  });

  it("answers in the model's form, and that answer validates to the draft's blocks", () => {
    const lines = layout(["Packing list", 0.05, 0.05, 0.08], ["- Tent", 0.08, 0.18, 0.04], ["- Stove", 0.08, 0.23, 0.04], ["12", 0.9, 0.95, 0.03]);
    const draft = layoutDraft(lines);
    const answer = JSON.parse(draft.answer) as { lines: { id: number; tag: string }[] };
    expect(answer.lines.map((entry) => entry.id)).toEqual([0, 1, 2, 3]);
    expect(answer.lines.every((entry) => (LINE_TAGS as readonly string[]).includes(entry.tag))).toBe(true);
    expect(validateStructure(lines, draft.answer)).toEqual(draft.blocks);
    expect(draft.blocks.map((block) => [block.type, block.lines.map((line) => line.id)])).toEqual([
      ["heading", [0]],
      ["list", [1, 2]],
    ]);
  });

  it("splits a block the validator refuses into one paragraph per line and keeps the rest", () => {
    // A hyphen whose word goes on past a line recognised as empty: joined, the paragraph
    // would hold "Friday", which no pair of its lines explains.
    const lines = layout(
      ["Notes", 0.05, 0.05, 0.08],
      ["We ship on Fri-", 0.05, 0.18, 0.04],
      ["", 0.05, 0.23, 0.04],
      ["day and review it.", 0.05, 0.28, 0.04],
    );
    expect(() => validateStructure(lines, JSON.stringify({ lines: ["h1", "p", "p+", "p+"].map((tag, id) => ({ id, tag })) }))).toThrow(
      expect.objectContaining({ code: "word_not_in_ocr" }),
    );
    const draft = layoutDraft(lines);
    expect(draft.splitLineIds).toEqual([1, 2, 3]);
    expect(draft.tags.map((entry) => entry.tag)).toEqual(["h1", "p", "p", "p"]);
    expect(draft.blocks.map((block) => block.type)).toEqual(["heading", "paragraph", "paragraph", "paragraph"]);
    expect(validateStructure(lines, draft.answer)).toEqual(draft.blocks);
  });

  it("has a draft for no lines and for one", () => {
    expect(layoutDraft([])).toMatchObject({ answer: '{"lines":[]}', blocks: [] });
    expect(tagsOf(layout(["Hello", 0.1, 0.1, 0.05]))).toEqual(["p"]);
    // Boxes without height read as plain text, not as headings of infinite size.
    expect(tagsOf(layout(["Hello there", 0.1, 0.1, 0], ["and welcome back", 0.1, 0.15, 0]))).toEqual(["p", "p+"]);
  });
});
