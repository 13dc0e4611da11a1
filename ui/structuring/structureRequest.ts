import type { InputLine } from "../shared/types";
import { buildModelRequest, STRUCTURE_SYSTEM_TEXT, type ModelRequest, type ModelRequestParams } from "./modelRequest";
import { buildStructurePrompt } from "./structurePrompt";
import { buildStructureSchema } from "./structureSchema";

/** The structuring request for these lines; overrides (e.g. a warmer retry) apply last. */
export function structureRequest(lines: readonly InputLine[], overrides: Partial<ModelRequestParams> = {}): ModelRequest {
  return buildModelRequest({
    system: STRUCTURE_SYSTEM_TEXT,
    user: buildStructurePrompt(lines),
    schema: buildStructureSchema(lines),
    maxTokens: 2048,
    ...overrides,
  });
}
