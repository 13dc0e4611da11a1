// What a cleaning step sees of a run. Steps run one after another over the same
// passages; each reads the current texts the steps before it left.
import type { CleanerId, CleanReport } from "../shared/types";
import type { ModelAccess } from "./modelCall";
import type { LivePassage } from "./passages";
import type { ProgressTracker } from "./progress";

export interface CleaningRun {
  /** Every passage of the entry, in order, with its current text. */
  passages: LivePassage[];
  /** The active cleaners, in catalogue order. */
  active: readonly CleanerId[];
  model: ModelAccess;
  progress: ProgressTracker;
  report: CleanReport;
  /** Details a later step must not bring back (the company step names them). */
  banned: string[];
}

export interface CleaningStep {
  /** The cleaners that make this step run; every cleaner must be served by some step. */
  readonly cleaners: readonly CleanerId[];
  /** The model requests the step expects to make, for the first progress total. */
  estimate(run: CleaningRun): number;
  apply(run: CleaningRun): Promise<void>;
}

export function runsFor(step: CleaningStep, active: readonly CleanerId[]): boolean {
  return step.cleaners.some((id) => active.includes(id));
}
