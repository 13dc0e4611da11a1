import { describe, expect, it } from "vitest";
import type { InputLine } from "../shared/types";
import { lineHints } from "./lineHints";

// One line of a small layout: text, left edge, top and height; its width follows from the text.
type Placed = [text: string, x: number, y: number, h: number];

const layout = (...placed: Placed[]): InputLine[] =>
  placed.map(([text, x, y, h], id) => ({ id, text, box: { x, y, w: text.length * 0.009, h }, confidence: null }));

describe("line hints", () => {
  it.each<[string, Placed[], string[]]>([
    [
      "a title, a sub-heading and wrapped text, with the gaps between them and the wrapped line going on",
      [
        ["Release notes", 0.05, 0.05, 0.08],
        ["The new build starts twice as fast and", 0.05, 0.18, 0.04],
        ["uses less memory on large files.", 0.05, 0.23, 0.04],
        ["Next steps", 0.05, 0.33, 0.053],
        ["We will write the changelog tomorrow.", 0.05, 0.42, 0.04],
      ],
      ["h1", "gap", "p+", "gap h2", "gap"],
    ],
    [
      "list items indented under their lead, with their markers",
      [
        ["Bring these for the hike:", 0.05, 0.05, 0.04],
        ["• Rain jacket", 0.08, 0.1, 0.04],
        ["2. Take the early train", 0.08, 0.15, 0.04],
      ],
      ["-", "indent ul", "indent ol"],
    ],
    [
      "cells side by side on a row, and a small page number far below",
      [
        ["Name", 0.05, 0.05, 0.04],
        ["Role", 0.3, 0.05, 0.04],
        ["Ada Byron", 0.05, 0.1, 0.04],
        ["Engineer", 0.3, 0.1, 0.04],
        ["12", 0.9, 0.9, 0.03],
      ],
      ["row", "cell", "row", "cell", "small gap indent"],
    ],
    [
      // Recognition boxes hug the glyphs: a line without ascenders or descenders is shorter
      // but no smaller.
      "boxes that hug the glyphs of one paragraph",
      [
        ["Shipping takes three days by post", 0.05, 0.05, 0.038],
        ["or one day by courier across", 0.05, 0.1, 0.038],
        ["our main areas now.", 0.05, 0.15, 0.021],
      ],
      ["-", "p+", "p+"],
    ],
    [
      "a lead-in ending with a colon and lines of few words are not wrapped text",
      [
        ["Run these two commands:", 0.05, 0.05, 0.04],
        ["npm run build", 0.05, 0.1, 0.04],
        ["npm test", 0.05, 0.15, 0.04],
      ],
      ["-", "-", "-"],
    ],
  ])("%s", (_, placed, expected) => {
    expect(lineHints(layout(...placed)).map((hints) => hints.join(" ") || "-")).toEqual(expected);
  });

  it("reads boxes without height as the size of the text", () => {
    const lines = layout(["One line of text here", 0.05, 0.05, 0], ["Another line of text", 0.05, 0.1, 0.04]);
    expect(lineHints(lines)).toEqual([[], ["p+"]]);
  });
});
