// How long the current model request has been running, in whole seconds, for the
// overlay's working label: a structuring request can take a minute on a slow machine, and
// a count that moves shows the page is not stuck. It counts from the moment a request is
// handed to the model until its answer or failure comes back, and changes at most once a
// second, so the label re-renders once a second and nothing else does.
import type { ModelRunner } from "../../structuring/modelRequest";

/** Time and a repeating tick: the page's clock in the product, a hand-turned one in tests. */
export interface Ticker {
  /** Milliseconds on a clock that only moves forward. */
  now(): number;
  /** Calls `tick` every `periodMs` until the returned function is called. */
  every(tick: () => void, periodMs: number): () => void;
}

const SECOND_MS = 1000;

export class ModelClock {
  private seconds: number | null = null;
  private startedAt = 0;
  private request = 0;
  private stopTicking: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly ticker: Ticker) {}

  /** Seconds since the running request started; null while none runs. */
  readonly getSnapshot = (): number | null => this.seconds;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** `run` with the count kept for each request it sends, whether it answers or fails. */
  timed(run: ModelRunner): ModelRunner {
    return async (request) => {
      const id = this.begin();
      try {
        return await run(request);
      } finally {
        this.end(id);
      }
    };
  }

  /** Stops counting the request under way, if any (the page is going away). */
  stop(): void {
    this.end(this.request);
  }

  private begin(): number {
    this.stopTicking?.();
    this.request += 1;
    this.startedAt = this.ticker.now();
    this.set(0);
    // Rounded, not floored: a tick that comes a little early or late still lands on the
    // second it was meant for, so no second is shown twice or skipped.
    this.stopTicking = this.ticker.every(
      () => this.set(Math.round((this.ticker.now() - this.startedAt) / SECOND_MS)),
      SECOND_MS,
    );
    return this.request;
  }

  private end(id: number): void {
    // A request that a later one replaced no longer owns the count.
    if (id !== this.request) return;
    this.stopTicking?.();
    this.stopTicking = null;
    this.set(null);
  }

  private set(seconds: number | null): void {
    if (seconds === this.seconds) return;
    this.seconds = seconds;
    for (const listener of [...this.listeners]) listener();
  }
}
