// Failures of a cleaning run. Both end in "Nothing was copied." because a run that
// fails stores and copies nothing.
import type { CleanerId } from "../shared/types";

/** A cleaner could not complete or check its work. */
export class CleanerError extends Error {
  override readonly name = "CleanerError";
  constructor(
    readonly cleaner: CleanerId,
    message: string,
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

/** The run was stopped through its abort signal; screens show no message for it. */
export class CleanAbortedError extends Error {
  override readonly name = "CleanAbortedError";
  constructor() {
    super("Stopped. Nothing was copied.");
  }
}

export function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new CleanAbortedError();
}
