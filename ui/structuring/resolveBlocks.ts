// Turns a checked answer into blocks by looking every id up in the input lines; the
// answer contributes ids and kinds only, never text.
import type { Block, BlockLine, InputLine } from "../shared/types";
import { StructureError } from "./errors";
import type { AnswerBlock, StructureAnswer } from "./parseAnswer";
import { normaliseText, trimTrailingWhitespace } from "./text";

export function toBlockLine(line: InputLine): BlockLine {
  return { id: line.id, text: normaliseText(line.text), raw: trimTrailingWhitespace(line.text), box: line.box };
}

export function resolveBlocks(lines: readonly InputLine[], answer: StructureAnswer): Block[] {
  const byId = new Map(lines.map((line) => [line.id, line]));

  const resolve = (answerBlock: AnswerBlock, index: number): Block => {
    // A fresh record per use, so a table's `lines` and `rows` never alias one another
    // and a later edit of one block cannot leak into another.
    const lineOf = (id: number, unknownMessage: (id: number) => string): BlockLine => {
      const line = byId.get(id);
      if (!line) throw new StructureError("unknown_line", unknownMessage(id));
      return toBlockLine(line);
    };
    const referenced = (id: number): string => `block ${index} references line ${id}, which does not exist`;
    // Coverage checks a table's rows but not the rows of other kinds, hence the plain form.
    const rowMessage = answerBlock.type === "table" ? referenced : (id: number) => `line ${id} does not exist`;

    const block: Block = { type: answerBlock.type, lines: answerBlock.lineIds.map((id) => lineOf(id, referenced)) };
    if (answerBlock.level !== undefined) block.level = answerBlock.level;
    if (answerBlock.ordered !== undefined) block.ordered = answerBlock.ordered;
    if (answerBlock.rows !== undefined) {
      block.rows = answerBlock.rows.map((row) => row.map((id) => lineOf(id, rowMessage)));
    }
    return block;
  };

  return answer.blocks.map(resolve);
}
