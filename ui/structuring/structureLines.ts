// Recognised lines to one checked part. The model is asked at most twice with the same
// request: a rejected answer is usually a one-off slip, and a third try rarely helps
// enough to be worth another wait.
import type { InputLine, Part } from "../shared/types";
import { makePart } from "./counts";
import { NoTextError, StructureFailedError } from "./errors";
import { stripEndOfText, type ModelRunner } from "./modelRequest";
import { structureRequest } from "./structureRequest";
import { validateStructure } from "./validateStructure";

/** Produces the model's answer text for a list of lines. */
export type AnswerFunction = (lines: readonly InputLine[]) => string | Promise<string>;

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

async function attempt(lines: readonly InputLine[], answer: AnswerFunction, info: PartInfo): Promise<Part> {
  const blocks = validateStructure(lines, await answer(lines));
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
      return await attempt(lines, answer, info);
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
  const answer: AnswerFunction = async (asked) => stripEndOfText(await run(structureRequest(asked)));
  return structureLines(lines, answer, { os, modelId: model.id, modelVersion: model.version, capturedAt });
}
