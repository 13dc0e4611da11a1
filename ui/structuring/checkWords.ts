// The last guard of "the model never writes text": every word in the result must be a
// word recognition produced, except a word rejoined from two halves split over a line end.
import type { Block, BlockLine, InputLine } from "../shared/types";
import { blockCells } from "./blockContent";
import { StructureError } from "./errors";
import { joinLines, normaliseText, splitWords } from "./text";

const JOINED_KINDS = new Set(["heading", "paragraph", "caption"]);

function notInOcr(word: string): StructureError {
  return new StructureError("word_not_in_ocr", `Word "${word}" is not in the OCR output`);
}

// True when some line ends in "part-" and the lines after it finish the word: the next
// line's first word completes it, or, where that line is only another "part-" (a long word
// split over three lines), the line after it does.
function explainedByHyphenation(word: string, lines: readonly BlockLine[]): boolean {
  for (let i = 0; i + 1 < lines.length; i++) {
    const lastWord = splitWords(lines[i].text).at(-1);
    if (!lastWord?.endsWith("-")) continue;
    let joined = lastWord.slice(0, -1);
    for (let j = i + 1; j < lines.length; j++) {
      const words = splitWords(lines[j].text);
      if (words[0] !== undefined && joined + words[0] === word) return true;
      if (words.length !== 1 || !words[0].endsWith("-")) break;
      joined += words[0].slice(0, -1);
    }
  }
  return false;
}

export function checkWords(lines: readonly InputLine[], blocks: readonly Block[]): void {
  const ocrTextById = new Map(lines.map((line) => [line.id, normaliseText(line.text)]));
  const ocrWords = new Set<string>();
  for (const text of ocrTextById.values()) for (const word of splitWords(text)) ocrWords.add(word);

  blocks.forEach((block, index) => {
    // Lines and, where a block has them, its cells: both are rendered or counted somewhere.
    const checked = block.rows ? [...block.lines, ...blockCells(block)] : block.lines;
    for (const line of checked) {
      if (ocrTextById.get(line.id) !== line.text) {
        throw new StructureError("text_mismatch", `Block ${index} line ${line.id} text does not equal its OCR line`);
      }
      const stranger = splitWords(line.text).find((word) => !ocrWords.has(word));
      if (stranger !== undefined) throw notInOcr(stranger);
    }

    if (!JOINED_KINDS.has(block.type)) return;
    const texts = block.lines.map((line) => line.text);
    const unexplained = splitWords(joinLines(texts)).find(
      (word) => !ocrWords.has(word) && !texts.some((text) => text.includes(word)),
    );
    if (unexplained !== undefined && !explainedByHyphenation(unexplained, block.lines)) throw notInOcr(unexplained);
  });
}
