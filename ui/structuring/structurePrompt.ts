// The user prompt for structuring: instructions, one worked example, then the lines.
// The model sees each line's id, position and height but never its width, and answers
// with one tag per line; the schema and the validator hold it to that.
import type { InputLine } from "../shared/types";
import { neutraliseChatMarkers } from "./modelRequest";
import type { LineTag } from "./parseAnswer";
import { normaliseText } from "./text";

interface ExampleLine {
  id: number;
  x: number;
  y: number;
  h: number;
  text: string;
  tag: LineTag;
}

// The worked example: a heading, a paragraph wrapped with a hyphen, a sub-heading, a list, a
// two-by-two table, a sentence, two code lines, another sentence and a page number.
const EXAMPLE_LINES: readonly ExampleLine[] = [
  { id: 0, x: 0.05, y: 0.05, h: 0.06, text: "Meeting notes", tag: "h1" },
  { id: 1, x: 0.05, y: 0.12, h: 0.03, text: "We agreed to ship on Fri-", tag: "p" },
  { id: 2, x: 0.05, y: 0.16, h: 0.03, text: "day and review the results.", tag: "p+" },
  { id: 3, x: 0.05, y: 0.22, h: 0.045, text: "Next steps", tag: "h2" },
  { id: 4, x: 0.07, y: 0.28, h: 0.03, text: "- Write the changelog", tag: "ul" },
  { id: 5, x: 0.07, y: 0.32, h: 0.03, text: "- Tag the release", tag: "ul" },
  { id: 6, x: 0.05, y: 0.4, h: 0.03, text: "Name", tag: "row" },
  { id: 7, x: 0.5, y: 0.4, h: 0.03, text: "Owner", tag: "cell" },
  { id: 8, x: 0.05, y: 0.44, h: 0.03, text: "Docs", tag: "row" },
  { id: 9, x: 0.5, y: 0.44, h: 0.03, text: "Ada", tag: "cell" },
  { id: 10, x: 0.05, y: 0.52, h: 0.03, text: "Run it with:", tag: "p" },
  { id: 11, x: 0.09, y: 0.56, h: 0.028, text: "npm run build", tag: "code" },
  { id: 12, x: 0.09, y: 0.6, h: 0.028, text: "npm test", tag: "code" },
  { id: 13, x: 0.05, y: 0.66, h: 0.03, text: "Then check the output.", tag: "p" },
  { id: 14, x: 0.8, y: 0.95, h: 0.025, text: "Page 2", tag: "drop" },
];

const EXAMPLE_ANSWER = JSON.stringify({ lines: EXAMPLE_LINES.map(({ id, tag }) => ({ id, tag })) });

// Small models asked to group ids into blocks copied the example's sequence of blocks onto
// any input and reused ids; tagging each line in order, with the ids fixed by the schema,
// leaves them one choice per line.
const INSTRUCTIONS = [
  "You tag lines of text recognised from a screenshot, so that they can be grouped into document blocks.",
  "Each input line is: id, TAB, x,y,height (0..1 of the region), TAB, text. Lines are in reading order.",
  "Give every line one tag, in order:",
  "h1, h2, h3: a heading (h1 the largest). A short line alone above a paragraph or list, or taller than the lines around it, is a heading.",
  "p: the first line of a paragraph. p+: a line that continues the paragraph above it.",
  "ul: an item of a bulleted list. ol: an item of a numbered list.",
  "row: the first cell of a table row. cell: a further cell of the same row.",
  "code: a line of code or of a terminal. caption: a caption of a figure, table or quote.",
  "drop: page chrome to leave out, such as page numbers, running headers, buttons and menus.",
];

/**
 * Three decimals, an exact half rounding up. toFixed rounds the binary value exactly,
 * so 0.0625 (exact in binary) gives "0.063" where naive scaling by 1000 can slip.
 */
export function formatCoordinate(value: number): string {
  return value.toFixed(3);
}

function formatLine(id: number, x: number, y: number, h: number, text: string): string {
  const position = [x, y, h].map(formatCoordinate).join(",");
  return `${id}\t${position}\t${normaliseText(text)}`;
}

/**
 * One input line as sent: id, TAB, "x,y,h", TAB, normalised text. Chat markers in the
 * text are broken up; the answer names ids only, so the text itself is never echoed.
 */
export function formatPromptLine(line: InputLine): string {
  return formatLine(line.id, line.box.x, line.box.y, line.box.h, neutraliseChatMarkers(line.text));
}

/**
 * Everything before the lines: instructions and the worked example, ending with the empty
 * line that precedes the "LINES (" header. The same for every request.
 */
export const STRUCTURE_INSTRUCTIONS =
  [
    ...INSTRUCTIONS,
    "",
    "EXAMPLE LINES:",
    ...EXAMPLE_LINES.map((line) => formatLine(line.id, line.x, line.y, line.h, line.text)),
    "EXAMPLE JSON:",
    EXAMPLE_ANSWER,
    "",
  ].join("\n") + "\n";

/** The part of the prompt that belongs to these lines: their header, the lines, then "JSON:". */
export function structureLinesText(lines: readonly InputLine[]): string {
  return [`LINES (${lines.length} lines):`, ...lines.map(formatPromptLine), "", "JSON:"].join("\n");
}

export function buildStructurePrompt(lines: readonly InputLine[]): string {
  return STRUCTURE_INSTRUCTIONS + structureLinesText(lines);
}
