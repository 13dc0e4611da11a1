// The request that asks the model to group recognised lines into typed blocks.
import type { InputLine } from "../shared/types";
import { buildModelRequest, STRUCTURE_SYSTEM_TEXT, type ModelRequest, type ModelRequestParams } from "./modelRequest";
import { STRUCTURE_INSTRUCTIONS, structureLinesText } from "./structurePrompt";
import { buildStructureSchema } from "./structureSchema";

/**
 * The structuring request for these lines; overrides (e.g. a warmer retry) apply last. The
 * instructions and worked example form the prefix shared by every structuring request.
 */
export function structureRequest(lines: readonly InputLine[], overrides: Partial<ModelRequestParams> = {}): ModelRequest {
  return buildModelRequest({
    system: STRUCTURE_SYSTEM_TEXT,
    instructions: STRUCTURE_INSTRUCTIONS,
    user: structureLinesText(lines),
    schema: buildStructureSchema(lines),
    maxTokens: 2048,
    ...overrides,
  });
}
