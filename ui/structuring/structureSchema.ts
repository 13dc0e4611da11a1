// The JSON schema that constrains the model's output while it is generated: one entry per
// input line, in order, each with the line's id fixed and a tag from the list. Every line
// is thus named exactly once by construction; the validator still checks what the schema
// cannot (tables, words).
import type { InputLine } from "../shared/types";
import { lineHints } from "./lineHints";
import { LINE_TAGS } from "./parseAnswer";
import { formatHints } from "./structurePrompt";

export function buildStructureSchema(lines: readonly InputLine[]): object {
  const hints = lineHints(lines);
  return {
    type: "object",
    properties: {
      lines: {
        type: "array",
        prefixItems: lines.map((line, i) => ({
          type: "object",
          properties: { id: { const: line.id }, hints: { const: formatHints(hints[i]) }, tag: { enum: [...LINE_TAGS] } },
          required: ["id", "hints", "tag"],
        })),
      },
    },
    required: ["lines"],
  };
}
