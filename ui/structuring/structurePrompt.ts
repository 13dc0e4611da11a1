// The user prompt for structuring: instructions, one worked example, then the lines.
// The model sees each line's id, position and height but never its width, and its
// answer may only name ids; the schema and the validator hold it to that.
import type { InputLine } from "../shared/types";
import { neutraliseChatMarkers } from "./modelRequest";
import { normaliseText } from "./text";

interface ExampleLine {
  id: number;
  x: number;
  y: number;
  h: number;
  text: string;
}

const EXAMPLE_LINES: readonly ExampleLine[] = [
  { id: 0, x: 0.05, y: 0.05, h: 0.06, text: "Meeting notes" },
  { id: 1, x: 0.05, y: 0.12, h: 0.03, text: "We agreed to ship on Fri-" },
  { id: 2, x: 0.05, y: 0.16, h: 0.03, text: "day and review the results." },
  { id: 3, x: 0.05, y: 0.22, h: 0.045, text: "Next steps" },
  { id: 4, x: 0.07, y: 0.28, h: 0.03, text: "- Write the changelog" },
  { id: 5, x: 0.07, y: 0.32, h: 0.03, text: "- Tag the release" },
  { id: 6, x: 0.05, y: 0.4, h: 0.03, text: "Name" },
  { id: 7, x: 0.5, y: 0.4, h: 0.03, text: "Owner" },
  { id: 8, x: 0.05, y: 0.44, h: 0.03, text: "Docs" },
  { id: 9, x: 0.5, y: 0.44, h: 0.03, text: "Ada" },
  { id: 10, x: 0.05, y: 0.52, h: 0.03, text: "Run it with:" },
  { id: 11, x: 0.09, y: 0.56, h: 0.028, text: "npm run build" },
  { id: 12, x: 0.09, y: 0.6, h: 0.028, text: "npm test" },
  { id: 13, x: 0.05, y: 0.66, h: 0.03, text: "Then check the output." },
  { id: 14, x: 0.8, y: 0.95, h: 0.025, text: "Page 2" },
];

const EXAMPLE_ANSWER =
  '{"blocks":[{"type":"heading","level":1,"lineIds":[0]},{"type":"paragraph","lineIds":[1,2]},' +
  '{"type":"heading","level":2,"lineIds":[3]},{"type":"list","ordered":false,"lineIds":[4,5]},' +
  '{"type":"table","lineIds":[6,7,8,9],"rows":[[6,7],[8,9]]},{"type":"paragraph","lineIds":[10]},' +
  '{"type":"code","lineIds":[11,12]},{"type":"paragraph","lineIds":[13]}],' +
  '"dropped":[{"lineId":14,"reason":"page number"}]}';

// A second, short example of another shape: with only one example, small models copy its
// sequence of blocks onto any input.
const SHORT_EXAMPLE_LINES: readonly ExampleLine[] = [
  { id: 0, x: 0.1, y: 0.1, h: 0.08, text: "Sign in" },
  { id: 1, x: 0.1, y: 0.3, h: 0.05, text: "Enter the code we sent to" },
  { id: 2, x: 0.1, y: 0.38, h: 0.05, text: "your phone." },
  { id: 3, x: 0.7, y: 0.85, h: 0.05, text: "Cancel" },
];

const SHORT_EXAMPLE_ANSWER =
  '{"blocks":[{"type":"heading","level":2,"lineIds":[0]},{"type":"paragraph","lineIds":[1,2]}],' +
  '"dropped":[{"lineId":3,"reason":"UI chrome"}]}';

const INSTRUCTIONS = [
  "You group lines of text recognised from a screenshot into document blocks.",
  "Each input line is: id, TAB, x,y,height (0..1 of the region), TAB, text. Lines are in reading order. A short line that sits alone above a paragraph or list, or is taller than the lines around it, is a heading and never part of the list below it. List items are the repeated short lines under it.",
  "Return JSON only. You may only group lines by id and classify the groups. You must not output any text.",
  "Block types: heading (with level 1-3), paragraph, list (ordered true or false), table (rows = arrays of line ids, one id per cell), code, caption.",
  "Every line id must appear exactly once: in one block, or in dropped with a short reason such as page header, page number, UI chrome.",
  "Never use an id that is not in the input. Keep the order of the lines. For tables, lineIds is the rows flattened in order.",
  "Work through the lines once, from the first to the last. Each block takes the next unused lines; once a line is in a block it is finished and never appears again. A code block holds only the code lines, and the sentence after it starts a new paragraph block.",
  "The examples only show the form of the answer: your blocks come from your own LINES, from each line's text and position, never from the blocks of an example.",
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
    "EXAMPLE LINES:",
    ...SHORT_EXAMPLE_LINES.map((line) => formatLine(line.id, line.x, line.y, line.h, line.text)),
    "EXAMPLE JSON:",
    SHORT_EXAMPLE_ANSWER,
    "",
  ].join("\n") + "\n";

/** The part of the prompt that belongs to these lines: their header, the lines, then "JSON:". */
export function structureLinesText(lines: readonly InputLine[]): string {
  const first = lines.length > 0 ? lines[0].id : 0;
  const last = lines.length > 0 ? lines[lines.length - 1].id : 0;
  return [
    `LINES (${lines.length} lines, ids ${first} to ${last}, each used exactly once):`,
    ...lines.map(formatPromptLine),
    "",
    "JSON:",
  ].join("\n");
}

export function buildStructurePrompt(lines: readonly InputLine[]): string {
  return STRUCTURE_INSTRUCTIONS + structureLinesText(lines);
}
