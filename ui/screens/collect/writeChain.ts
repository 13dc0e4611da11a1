// Keeps one window's database writes in the order they were asked for: each write starts
// only once the one before it has finished, whether that one succeeded or failed.

export class WriteChain {
  private tail: Promise<unknown> = Promise.resolve();

  /** Runs `task` after every write asked for before it; resolves or rejects as it does. */
  run<T>(task: () => Promise<T>): Promise<T> {
    const result = this.tail.then(task);
    // A failed write does not hold up the ones after it; its caller hears of the failure.
    this.tail = result.catch(() => undefined);
    return result;
  }

  /** Resolves once every write asked for so far has finished. */
  drain(): Promise<void> {
    return this.tail.then(() => undefined);
  }
}
