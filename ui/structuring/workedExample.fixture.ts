// The structuring prompt's worked example as input lines, with plausible widths (the
// prompt does not send widths; the visual layout needs them): 0.01 per character.
import type { InputLine } from "../shared/types";

const rows: [number, number, number, string][] = [
  [0.05, 0.05, 0.06, "Meeting notes"],
  [0.05, 0.12, 0.03, "We agreed to ship on Fri-"],
  [0.05, 0.16, 0.03, "day and review the results."],
  [0.05, 0.22, 0.045, "Next steps"],
  [0.07, 0.28, 0.03, "- Write the changelog"],
  [0.07, 0.32, 0.03, "- Tag the release"],
  [0.05, 0.4, 0.03, "Name"],
  [0.5, 0.4, 0.03, "Owner"],
  [0.05, 0.44, 0.03, "Docs"],
  [0.5, 0.44, 0.03, "Ada"],
  [0.05, 0.52, 0.03, "Run it with:"],
  [0.09, 0.56, 0.028, "npm run build"],
  [0.09, 0.6, 0.028, "npm test"],
  [0.05, 0.66, 0.03, "Then check the output."],
  [0.8, 0.95, 0.025, "Page 2"],
];

export const EXAMPLE_LINES: InputLine[] = rows.map(([x, y, h, text], id) => ({
  id,
  text,
  box: { x, y, w: text.length * 0.01, h },
  confidence: null,
}));

export const EXAMPLE_ANSWER =
  '{"blocks":[{"type":"heading","level":1,"lineIds":[0]},{"type":"paragraph","lineIds":[1,2]},{"type":"heading","level":2,"lineIds":[3]},{"type":"list","ordered":false,"lineIds":[4,5]},{"type":"table","lineIds":[6,7,8,9],"rows":[[6,7],[8,9]]},{"type":"paragraph","lineIds":[10]},{"type":"code","lineIds":[11,12]},{"type":"paragraph","lineIds":[13]}],"dropped":[{"lineId":14,"reason":"page number"}]}';
