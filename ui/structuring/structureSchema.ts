// The JSON schema that constrains the model's output while it is generated: one entry per
// input line, in order, each with the line's id fixed and a tag from the list. Every line
// is thus named exactly once by construction; the validator still checks what the schema
// cannot (tables, words).
import type { InputLine } from "../shared/types";
import { formatHints, lineHints } from "./lineHints";
import { LINE_TAGS, type LineTag } from "./parseAnswer";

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

/**
 * An answer in the schema's own form, key for key: what the model would write for these
 * tags. The layout draft is written this way, so it can stand for an answer to be checked.
 */
export function formatTagAnswer(lines: readonly InputLine[], tags: readonly LineTag[]): string {
  const hints = lineHints(lines);
  return JSON.stringify({ lines: lines.map((line, i) => ({ id: line.id, hints: formatHints(hints[i]), tag: tags[i] })) });
}
