// The JSON schema that constrains the model's output while it is generated. Listing the
// input ids as an enum keeps the model from naming a line that does not exist; bounding
// every list by the number of lines keeps a model that starts repeating an id from running
// on until its token limit. The validator still checks everything the schema cannot
// (coverage, reuse, tables).
import { BLOCK_KINDS, type InputLine } from "../shared/types";

export function buildStructureSchema(lines: readonly InputLine[]): object {
  const count = Math.max(1, lines.length);
  const lineId = { type: "integer", enum: lines.map((line) => line.id) };
  const ids = { type: "array", items: lineId, minItems: 1, maxItems: count };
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
            lineIds: ids,
            rows: { type: "array", items: ids, maxItems: count },
          },
          required: ["type", "lineIds"],
        },
        maxItems: count,
      },
      dropped: {
        type: "array",
        items: {
          type: "object",
          properties: { lineId, reason: { type: "string", maxLength: 40 } },
          required: ["lineId", "reason"],
        },
        maxItems: count,
      },
    },
    required: ["blocks", "dropped"],
  };
}
