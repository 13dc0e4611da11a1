// The JSON schema that constrains the model's output while it is generated. Listing the
// input ids as an enum keeps the model from naming a line that does not exist; the
// validator still checks everything the schema cannot (coverage, reuse, tables).
import { BLOCK_KINDS, type InputLine } from "../shared/types";

export function buildStructureSchema(lines: readonly InputLine[]): object {
  const lineId = { type: "integer", enum: lines.map((line) => line.id) };
  return {
    type: "object",
    properties: {
      blocks: {
        type: "array",
        items: {
          type: "object",
          properties: {
            type: { enum: [...BLOCK_KINDS] },
            level: { enum: [1, 2, 3] },
            ordered: { type: "boolean" },
            lineIds: { type: "array", items: lineId },
            rows: { type: "array", items: { type: "array", items: lineId } },
          },
          required: ["type", "lineIds"],
        },
      },
      dropped: {
        type: "array",
        items: {
          type: "object",
          properties: { lineId, reason: { type: "string" } },
          required: ["lineId", "reason"],
        },
      },
    },
    required: ["blocks", "dropped"],
  };
}
