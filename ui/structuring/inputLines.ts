import type { InputLine, OcrLine } from "../shared/types";

/** Numbers recognised lines in their order, which is taken as reading order. */
export function toInputLines(lines: readonly OcrLine[]): InputLine[] {
  return lines.map((line, id) => ({ id, text: line.text, box: line.box, confidence: line.confidence }));
}
