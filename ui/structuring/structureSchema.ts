// The JSON schema that constrains the model's output while it is generated: one entry per
// input line, in order, each with the line's id fixed and a tag from the list. Every line
// is thus named exactly once by construction; the validator still checks what the schema
// cannot (tables, words).
import type { InputLine } from "../shared/types";
import { LINE_TAGS } from "./parseAnswer";

export function buildStructureSchema(lines: readonly InputLine[]): object {
  return {
    type: "object",
    properties: {
      lines: {
        type: "array",
        prefixItems: lines.map((line) => ({
          type: "object",
          properties: { id: { const: line.id }, tag: { enum: [...LINE_TAGS] } },
          required: ["id", "tag"],
        })),
      },
    },
    required: ["lines"],
  };
}
