// The request that asks the model to group recognised lines into typed blocks.
import type { InputLine } from "../shared/types";
import { layoutDraft } from "./layoutDraft";
import { buildModelRequest, STRUCTURE_SYSTEM_TEXT, type ModelRequest, type ModelRequestParams } from "./modelRequest";
import { STRUCTURE_INSTRUCTIONS, structureLinesText } from "./structurePrompt";
import { buildStructureSchema } from "./structureSchema";

/**
 * The structuring request for these lines; overrides (e.g. a warmer retry) apply last. The
 * instructions and worked example form the prefix shared by every structuring request. At
 * temperature 0 the layout draft's answer for the same lines goes with it as the draft.
 */
export function structureRequest(lines: readonly InputLine[], overrides: Partial<ModelRequestParams> = {}): ModelRequest {
  const params: ModelRequestParams = {
    system: STRUCTURE_SYSTEM_TEXT,
    instructions: STRUCTURE_INSTRUCTIONS,
    user: structureLinesText(lines),
    schema: buildStructureSchema(lines),
    maxTokens: 2048,
    ...overrides,
  };
  if ((params.temperature ?? 0) === 0 && params.draft === undefined && lines.length > 0) {
    params.draft = layoutDraft(lines).answer;
  }
  return buildModelRequest(params);
}
