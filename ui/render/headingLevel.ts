import type { Block, HeadingLevel } from "../shared/types";

/** A heading without a level reads as a second-level heading. */
export function headingLevel(block: Block): HeadingLevel {
  return block.level ?? 2;
}
