// Passages: the units of text that cleaners read and write, one per paragraph, heading
// or caption, per list item, per table cell and per code line.
import { blockText } from "../structuring/blockContent";
import { listItemText } from "../structuring/listMarkers";
import { countWords } from "../structuring/text";
import type { Block, BlockLine, Part } from "../shared/types";

export type PassageKind = "paragraph" | "heading" | "caption" | "item" | "cell" | "code";

/** Where a passage's text lives in the parts. */
export interface PassageAt {
  part: number;
  block: number;
  /** List items and code lines. */
  line?: number;
  /** Table cells. */
  row?: number;
  col?: number;
}

export interface Passage {
  id: number;
  kind: PassageKind;
  /** The text before cleaning. */
  text: string;
  at: PassageAt;
}

/** A passage during a run: `current` is its text as the steps so far have left it. */
export interface LivePassage extends Passage {
  current: string;
}

/** A table's cells row by row; a table without rows is read as one cell per line. */
export function tableRows(block: Block): BlockLine[][] {
  return block.rows ?? block.lines.map((line) => [line]);
}

export function buildPassages(parts: readonly Part[]): LivePassage[] {
  const passages: LivePassage[] = [];
  const add = (kind: PassageKind, text: string, at: PassageAt): void => {
    passages.push({ id: passages.length, kind, text, at, current: text });
  };
  parts.forEach((part, partIndex) => {
    part.blocks.forEach((block, blockIndex) => {
      const at = { part: partIndex, block: blockIndex };
      switch (block.type) {
        case "list":
          block.lines.forEach((line, index) => add("item", listItemText(line.text), { ...at, line: index }));
          break;
        case "table":
          tableRows(block).forEach((row, rowIndex) =>
            row.forEach((cell, col) => add("cell", cell.text, { ...at, row: rowIndex, col })),
          );
          break;
        case "code":
          block.lines.forEach((line, index) => add("code", line.raw, { ...at, line: index }));
          break;
        case "heading":
        case "caption":
          add(block.type, blockText(block), at);
          break;
        default:
          add("paragraph", blockText(block), at);
      }
    });
  });
  return passages;
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/** Only passages with a letter or digit (any script) are ever sent to the model. */
export function isSendable(passage: Pick<LivePassage, "current">): boolean {
  return LETTER_OR_DIGIT.test(passage.current);
}

export const GROUP_WORDS = 260;
export const GROUP_PASSAGES = 12;

/**
 * Splits passages, in order, into groups of at most 260 words and 12 passages; a passage
 * longer than the word limit makes a group of its own.
 */
export function groupPassages<T extends Pick<LivePassage, "current">>(
  passages: readonly T[],
  maxWords = GROUP_WORDS,
  maxPassages = GROUP_PASSAGES,
): T[][] {
  const groups: T[][] = [];
  let group: T[] = [];
  let words = 0;
  for (const passage of passages) {
    const count = countWords(passage.current);
    if (group.length > 0 && (words + count > maxWords || group.length >= maxPassages)) {
      groups.push(group);
      group = [];
      words = 0;
    }
    group.push(passage);
    words += count;
  }
  if (group.length > 0) groups.push(group);
  return groups;
}

const WHITESPACE_RUN = /\p{White_Space}+/gu;

/** The passage lines of a prompt: "[id] text", whitespace runs made single spaces. */
export function formatPassages(group: readonly Pick<LivePassage, "id" | "current">[]): string {
  return group.map((passage) => `[${passage.id}] ${passage.current.replace(WHITESPACE_RUN, " ")}`).join("\n");
}
