// How long the model will take to structure a read document on this machine, said before
// it starts: the number of model requests (chunks of lines) and the time, from the speed
// measured on earlier readings here, or from a cautious figure until there is one. A
// reading estimated past ten minutes is asked about (the documents window) or refused
// unless asked for (`vellumkite read --long`).
import type { StructuringSpeed } from "../store/settings";
import type { ModelRunner } from "../structuring/modelRequest";
import { documentChunks } from "./chunks";
import type { DocumentContent } from "./content";

/**
 * Seconds per line before anything was measured: an 80-line chunk on two cores with the
 * shipped model takes about three and a half minutes (prompt at about 21 tokens a second,
 * answer under 4), so 3 s a line errs on the long side.
 */
export const DEFAULT_SECONDS_PER_LINE = 3;
/** Past this, the reading is asked about before it starts. */
export const LONG_READING_SECONDS = 10 * 60;
/** The measured figure follows the last few thousand lines, so a faster or slower model shows soon. */
const REMEMBERED_LINES = 4000;

export interface StructuringEstimate {
  /** Model requests: one per chunk of lines, retries not counted. */
  requests: number;
  lines: number;
  seconds: number;
  /** Whether the speed was measured on this machine rather than assumed. */
  measured: boolean;
}

export function estimateStructuring(content: DocumentContent, speed: StructuringSpeed | null): StructuringEstimate {
  let requests = 0;
  let lines = 0;
  for (const item of documentChunks(content)) {
    if (item.kind !== "chunk") continue;
    requests++;
    lines += item.lines.length;
  }
  const perLine = speed?.secondsPerLine ?? DEFAULT_SECONDS_PER_LINE;
  return { requests, lines, seconds: lines * perLine, measured: speed !== null };
}

export function isLongReading(estimate: StructuringEstimate): boolean {
  return estimate.seconds > LONG_READING_SECONDS;
}

function count(n: number, unit: string): string {
  return `${n.toLocaleString("en-US")} ${unit}${n === 1 ? "" : "s"}`;
}

/** "under a minute", "about 12 minutes", "about 3 hours", "about 40 days". */
export function durationText(seconds: number): string {
  if (seconds < 60) return "under a minute";
  const minutes = Math.round(seconds / 60);
  if (minutes < 90) return `about ${count(minutes, "minute")}`;
  const hours = Math.round(seconds / 3600);
  if (hours < 48) return `about ${count(hours, "hour")}`;
  return `about ${count(Math.round(seconds / 86400), "day")}`;
}

/** "25 model requests, about 12 minutes on this computer", with a word on a figure not yet measured. */
export function estimateText(estimate: StructuringEstimate): string {
  if (estimate.requests === 0) return "No model requests: the file lays itself out";
  const guess = estimate.measured ? "" : " (a cautious guess until a document has been read here)";
  return `${count(estimate.requests, "model request")}, ${durationText(estimate.seconds)} on this computer${guess}`;
}

/** The read entry's refusal of a reading estimated past ten minutes. */
export class LongReadingError extends Error {
  override readonly name = "LongReadingError";
  constructor(readonly estimate: StructuringEstimate) {
    super(
      `This document needs ${estimateText(estimate)}. Nothing was read; run it again with --long to read it all the same.`,
    );
  }
}

/** The speed after `lines` more lines took `seconds`: a mean over the remembered lines. */
export function measuredSpeed(previous: StructuringSpeed | null, lines: number, seconds: number): StructuringSpeed | null {
  if (!(lines > 0) || !(seconds > 0) || !Number.isFinite(seconds)) return previous;
  const kept = Math.min(previous?.lines ?? 0, Math.max(0, REMEMBERED_LINES - lines));
  const keptSeconds = previous ? kept * previous.secondsPerLine : 0;
  return { secondsPerLine: (keptSeconds + seconds) / (kept + lines), lines: kept + lines };
}

/** `run` with the time of every request added up in `total.ms`, answered or failed. */
export function timedRunner(run: ModelRunner, now: () => number, total: { ms: number }): ModelRunner {
  return async (request) => {
    const began = now();
    try {
      return await run(request);
    } finally {
      total.ms += now() - began;
    }
  };
}
