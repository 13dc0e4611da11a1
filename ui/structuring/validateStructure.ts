// Decides whether a structuring answer may be used. Any deviation rejects the whole
// answer; nothing is repaired, because a repaired answer is one nobody checked.
import type { Block, InputLine } from "../shared/types";
import { checkCoverage } from "./coverage";
import { checkWords } from "./checkWords";
import { parseStructureAnswer } from "./parseAnswer";
import { resolveBlocks } from "./resolveBlocks";

/** The blocks of a valid answer; throws the first StructureError met otherwise. */
export function validateStructure(lines: readonly InputLine[], answerText: string): Block[] {
  const answer = parseStructureAnswer(answerText);
  checkCoverage(lines, answer);
  const blocks = resolveBlocks(lines, answer);
  checkWords(lines, blocks);
  return blocks;
}
