// The cleaning pipeline: passages of the parts, the steps of the active cleaners in
// catalogue order, and the changed passages written back into a copy of the parts.
import type { ModelRunner } from "../structuring/modelRequest";
import type { CleanerId, CleanReport, Part } from "../shared/types";
import { activeCleaners } from "./catalogue";
import { throwIfAborted } from "./errors";
import { buildPassages } from "./passages";
import { ProgressTracker, type ProgressListener } from "./progress";
import { emptyReport } from "./report";
import { runsFor, type CleaningRun, type CleaningStep } from "./step";
import { CLEANING_STEPS } from "./steps";
import { applyPassageTexts } from "./writeBack";

export interface CleanOptions {
  /** The chosen cleaners; they run in catalogue order whatever order they come in. */
  cleaners: readonly CleanerId[];
  run: ModelRunner;
  onProgress?: ProgressListener;
  signal?: AbortSignal;
  /** The pipeline's steps; the shipped ones unless a caller brings its own. */
  steps?: readonly CleaningStep[];
}

export interface CleanResult {
  parts: Part[];
  report: CleanReport;
}

/**
 * Cleans a copy of the parts. Throws CleanerError when a step cannot complete or check
 * its work, CleanAbortedError when the signal is raised, and a runner failure as it is.
 * The given parts are never changed.
 */
export async function cleanParts(parts: readonly Part[], options: CleanOptions): Promise<CleanResult> {
  const active = activeCleaners(options.cleaners);
  const steps = options.steps ?? CLEANING_STEPS;
  throwIfAborted(options.signal);

  const passages = buildPassages(parts);
  const report = emptyReport(active);
  const progress = new ProgressTracker(active[0] ?? "secrets", options.onProgress);
  const run: CleaningRun = {
    passages,
    active,
    model: { run: options.run, signal: options.signal },
    progress,
    report,
    banned: [],
  };
  const running = steps.filter((step) => runsFor(step, active));
  for (const step of running) progress.addTotal(step.estimate(run));
  for (const step of running) await step.apply(run);

  return { parts: applyPassageTexts(parts, passages), report };
}
