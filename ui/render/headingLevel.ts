import type { Block, HeadingLevel } from "../shared/types";

/**
 * The level a heading is rendered at. Blocks come back from stored JSON that nothing
 * checks on the way in, so the level is read as unknown: a finite number is cut to a
 * whole one and held to 1..3; anything else (absent, NaN, a string) reads as 2, the
 * level of a heading without one. Only 1, 2 or 3 ever reach the HTML tag name or the
 * Markdown "#" run.
 */
export function headingLevel(block: Block): HeadingLevel {
  const level: unknown = block.level;
  if (typeof level !== "number" || !Number.isFinite(level)) return 2;
  const whole = Math.trunc(level);
  return whole <= 1 ? 1 : whole >= 3 ? 3 : 2;
}
