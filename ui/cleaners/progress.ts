// Progress of a cleaning run: which cleaner is at work and how many model requests are
// done of the estimated total.
import type { CleanerId } from "../shared/types";
import { cleanerInfo } from "./catalogue";

export interface CleaningProgress {
  cleaner: CleanerId;
  done: number;
  total: number;
}

export type ProgressListener = (progress: CleaningProgress) => void;

/** Keeps the counts of a run and sends reports; a report's total is never below done. */
export class ProgressTracker {
  private total = 0;
  private done = 0;

  constructor(
    private cleaner: CleanerId,
    private readonly listener?: ProgressListener,
  ) {}

  setCleaner(cleaner: CleanerId): void {
    this.cleaner = cleaner;
  }

  addTotal(count: number): void {
    this.total += count;
  }

  advance(count = 1): void {
    this.done += count;
  }

  report(): void {
    this.listener?.({ cleaner: this.cleaner, done: this.done, total: Math.max(this.total, this.done) });
  }
}

/** "Hiding secrets · 2 of 5"; only the cleaner's working text when the total is 1 or less. */
export function cleaningProgressLine(progress: CleaningProgress): string {
  const working = cleanerInfo(progress.cleaner).working;
  if (progress.total <= 1) return working;
  return `${working} · ${Math.min(progress.done + 1, progress.total)} of ${progress.total}`;
}
