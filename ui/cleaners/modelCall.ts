// One model request of a cleaner: built like every other request, guarded by the run's
// abort signal on both sides of the wait, and read back as JSON.
import {
  buildModelRequest,
  neutraliseChatMarkers,
  stripEndOfText,
  type ModelRequestParams,
  type ModelRunner,
} from "../structuring/modelRequest";
import { throwIfAborted } from "./errors";

/** What a cleaner needs to ask the model: the runner and the run's abort signal. */
export interface ModelAccess {
  run: ModelRunner;
  signal?: AbortSignal;
}

/**
 * Sends one request and returns the answer text without the end marker. The user text
 * carries captured text, so chat markers in it are broken up first. A runner failure is
 * passed on as it is: no cleaner retries one.
 */
export async function askModel(model: ModelAccess, params: ModelRequestParams): Promise<string> {
  const request = buildModelRequest({ ...params, user: neutraliseChatMarkers(params.user) });
  throwIfAborted(model.signal);
  const answer = await model.run(request);
  throwIfAborted(model.signal);
  return stripEndOfText(answer);
}

export type JsonAnswer = { ok: true; value: unknown } | { ok: false; reason: string };

export function parseJsonAnswer(text: string): JsonAnswer {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { ok: false, reason: `The model's answer was not valid JSON: ${message}` };
  }
}

/** The value as a plain object (not an array), or null. */
export function asRecord(value: unknown): Record<string, unknown> | null {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}
