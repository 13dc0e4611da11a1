// Recognised lines to one checked part. The model is asked at most twice: a rejected answer
// is usually a one-off slip, and a third try rarely helps enough to be worth another wait.
// Sampling is deterministic, so the second request of a capture samples a little warmer:
// the same request again would give the same rejected answer.
import type { InputLine, Part } from "../shared/types";
import { makePart } from "./counts";
import { NoTextError, StructureFailedError } from "./errors";
import { stripEndOfText, type ModelRequestParams, type ModelRunner } from "./modelRequest";
import { structureRequest } from "./structureRequest";
import { validateStructure } from "./validateStructure";

/** Produces the model's answer text for a list of lines; `attempt` counts from 0. */
export type AnswerFunction = (lines: readonly InputLine[], attempt: number) => string | Promise<string>;

/** Where a part came from, copied into its metadata. */
export interface PartInfo {
  os: string;
  modelId: string;
  modelVersion: string;
  capturedAt: Date;
}

export interface ModelIdentity {
  id: string;
  version: string;
}

const ATTEMPTS = 2;

/** What the second request of a capture changes: a little warmer, another seed. */
export const CAPTURE_RETRY: Partial<ModelRequestParams> = { temperature: 0.3, seed: 7 };

async function attempt(lines: readonly InputLine[], answer: AnswerFunction, info: PartInfo, index: number): Promise<Part> {
  const blocks = validateStructure(lines, await answer(lines, index));
  return makePart(blocks, {
    capturedAt: info.capturedAt.toISOString(),
    os: info.os,
    modelId: info.modelId,
    modelVersion: info.modelVersion,
  });
}

/** Throws NoTextError for no lines, StructureFailedError after two failed attempts. */
export async function structureLines(lines: readonly InputLine[], answer: AnswerFunction, info: PartInfo): Promise<Part> {
  if (lines.length === 0) throw new NoTextError();
  let lastError: unknown;
  for (let i = 0; i < ATTEMPTS; i++) {
    try {
      return await attempt(lines, answer, info, i);
    } catch (error) {
      // A runner failure counts the same as a rejected answer.
      lastError = error;
    }
  }
  throw new StructureFailedError(lastError);
}

/** Structures one captured area with the model the runner stands for. */
export async function structureCapture(
  lines: readonly InputLine[],
  os: string,
  model: ModelIdentity,
  run: ModelRunner,
): Promise<Part> {
  const capturedAt = new Date();
  const answer: AnswerFunction = async (asked, index) =>
    stripEndOfText(await run(structureRequest(asked, index === 0 ? {} : CAPTURE_RETRY)));
  return structureLines(lines, answer, { os, modelId: model.id, modelVersion: model.version, capturedAt });
}
