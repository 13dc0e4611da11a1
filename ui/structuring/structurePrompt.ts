// The user prompt for structuring: instructions, one worked example, then the lines.
// The model sees each line's id, its text and its layout hints, which say what its box
// tells (the coordinates themselves cost many tokens and were read less well), and answers
// with one tag per line; the schema and the validator hold it to that.
import type { InputLine } from "../shared/types";
import { formatHints, lineHints, type LineHint } from "./lineHints";
import { neutraliseChatMarkers } from "./modelRequest";
import type { LineTag } from "./parseAnswer";
import { normaliseText, splitWords } from "./text";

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

// Small models asked to group ids into blocks copied the example's sequence of blocks onto
// any input and reused ids; tagging each line in order, with the ids fixed by the schema,
// leaves them one choice per line. They still copied a numbered example's tags by id, so the
// example's lines come without ids, each with its hints and its tag, and every tag is
// defined with one of them: a tag is to be chosen by what a line looks like, not by where
// it stands.
const INSTRUCTIONS = [
  "You tag lines of text recognised from a screenshot, so that they can be grouped into document blocks.",
  'Each input line is a JSON object: "id", its "text" and its layout "hints". Lines are in reading order.',
  'Layout hints: h1 or h2 (set at a heading size, h1 the largest), small (shorter than most lines), gap (space above it), indent (starts right of the left edge), p+ (straight below a line of running text, same size and left edge), row (the first of lines side by side on one row), cell (beside the line before on its row), ul or ol (starts with a bullet or a number); "" for none.',
  "Give every line one tag, in order, judged by its own text and hints:",
  'h1, h2, h3: a heading (h1 the largest): a short line at a heading size, or alone above a paragraph or list ("Meeting notes", "Next steps").',
  'p: the first line of a paragraph ("We agreed to ship on Fri-"). p+: a line that continues the paragraph above it ("day and review the results.").',
  'ul: an item of a bulleted list ("- Tag the release"). ol: an item of a numbered list ("2. Tag the release").',
  'row: the first cell of a table row ("Docs"). cell: a further cell of the same row ("Ada").',
  'code: a line of code or of a terminal ("npm run build"). caption: a caption of a figure, table or quote ("Figure 1: Sales by month").',
  'drop: page chrome to leave out, such as page numbers, running headers, buttons and menus ("Page 2").',
];

// A long line is sent by its first words and its last: they tell a sentence from code, a
// list item or a cell, and how the line ends (a full stop, a colon, a broken word). The
// answer names ids only, so every word still comes from recognition.
const FIRST_WORDS = 4;
const CUT_AFTER = 6;

/** The line's normalised text as the prompt shows it, its middle left out when long. */
export function promptText(text: string): string {
  const words = splitWords(text);
  if (words.length <= CUT_AFTER) return normaliseText(text);
  return `${words.slice(0, FIRST_WORDS).join(" ")} … ${words[words.length - 1]}`;
}

function formatLine(id: number | null, hints: readonly LineHint[], text: string): string {
  const fields = { ...(id === null ? {} : { id }), text: promptText(text), hints: formatHints(hints) };
  return JSON.stringify(fields);
}

/**
 * The input lines as sent, one JSON object per line: id, text (normalised, a long line's
 * middle left out) and layout hints. Chat markers in the text are broken up; the answer
 * names ids only, so the text itself is never echoed.
 */
export function formatPromptLines(lines: readonly InputLine[]): string[] {
  const hints = lineHints(lines);
  return lines.map((line, i) => formatLine(line.id, hints[i], neutraliseChatMarkers(line.text)));
}

// The example's boxes are not sent, only its hints; widths, which the example does not give,
// are made up as for recognised text, so the hints can tell cells side by side.
const EXAMPLE_HINTS = lineHints(
  EXAMPLE_LINES.map(({ id, x, y, h, text }) => ({ id, text, box: { x, y, w: text.length * 0.01, h }, confidence: null })),
);

/**
 * Everything before the lines: instructions and the worked example, ending with the empty
 * line that precedes the "LINES (" header. The same for every request.
 */
export const STRUCTURE_INSTRUCTIONS =
  [
    ...INSTRUCTIONS,
    "",
    "EXAMPLE LINES, without ids, each with its tag:",
    ...EXAMPLE_LINES.map((line, i) => `${formatLine(null, EXAMPLE_HINTS[i], line.text).slice(0, -1)},"tag":"${line.tag}"}`),
    "",
  ].join("\n") + "\n";

/** The part of the prompt that belongs to these lines: their header, the lines, then "JSON:". */
export function structureLinesText(lines: readonly InputLine[]): string {
  return [`LINES (${lines.length} lines):`, ...formatPromptLines(lines), "", "JSON:"].join("\n");
}

export function buildStructurePrompt(lines: readonly InputLine[]): string {
  return STRUCTURE_INSTRUCTIONS + structureLinesText(lines);
}
