// Every input line must be accounted for exactly once, in a block or as dropped, and a
// table's rows must be its lines in the same order. Order of ids is deliberately not
// checked: the prompt asks for reading order, but a reordered block is still sound.
import type { InputLine } from "../shared/types";
import { StructureError } from "./errors";
import type { StructureAnswer } from "./parseAnswer";

const DROPPED = "dropped";

export function checkCoverage(lines: readonly InputLine[], answer: StructureAnswer): void {
  const inputIds = new Set(lines.map((line) => line.id));
  const holders = new Map<number, string>();

  const claim = (id: number, holder: string): void => {
    if (!inputIds.has(id)) {
      throw new StructureError("unknown_line", `${holder} references line ${id}, which does not exist`);
    }
    const earlier = holders.get(id);
    if (earlier !== undefined) {
      throw new StructureError("line_reused", `Line ${id} is used by both ${earlier} and ${holder}`);
    }
    holders.set(id, holder);
  };

  answer.blocks.forEach((block, index) => {
    for (const id of block.lineIds) claim(id, `block ${index}`);
    if (block.type === "table") checkTableRows(block.lineIds, block.rows, index);
  });
  for (const drop of answer.dropped) claim(drop.lineId, DROPPED);

  for (const line of lines) {
    if (!holders.has(line.id)) {
      throw new StructureError("line_unaccounted", `Line ${line.id} was neither used nor dropped`);
    }
  }
}

function checkTableRows(lineIds: readonly number[], rows: readonly (readonly number[])[] | undefined, index: number): void {
  if (!rows || rows.length === 0) {
    throw new StructureError("table_mismatch", `Table block ${index} has no rows`);
  }
  const cells = rows.flat();
  if (cells.length !== lineIds.length || cells.some((id, position) => id !== lineIds[position])) {
    throw new StructureError("table_mismatch", `Table block ${index} rows do not match its lineIds in order`);
  }
}
