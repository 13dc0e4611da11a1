// Timings of the Captures list for the debug log (the host writes the page's console to its
// log only when debugging): how long the store took to answer, and how long until a list
// was on the screen. They name counts and milliseconds, never captured text.

/** Writes one timing line to the page's console. */
export function logTiming(text: string): void {
  console.debug(`timeline: ${text}`);
}

/** Runs `done` once the frame that shows the current changes has been drawn. */
export function afterNextPaint(done: () => void): void {
  // A frame callback runs just before drawing; a task queued from it runs after. Where
  // nothing is drawn (page-like test environments), the next task will do.
  if (typeof requestAnimationFrame !== "function") setTimeout(done, 0);
  else requestAnimationFrame(() => setTimeout(done, 0));
}

/** Milliseconds since `start`, to one decimal. */
export function since(start: number): string {
  return (performance.now() - start).toFixed(1);
}
