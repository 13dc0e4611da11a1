// Text rules shared by every feature that reads block text: one notion of whitespace,
// of a word and of joining wrapped lines, so counts and checks agree everywhere.

// Unicode White_Space: unlike `\s`, it includes NEL and leaves out the byte-order mark.
const WHITESPACE_RUN = /\p{White_Space}+/gu;
const WHITESPACE_CHAR = /^\p{White_Space}$/u;

/** Collapses every whitespace run to one space and trims both ends. */
export function normaliseText(text: string): string {
  const collapsed = text.replace(WHITESPACE_RUN, " ");
  const start = collapsed.startsWith(" ") ? 1 : 0;
  const end = collapsed.length > start && collapsed.endsWith(" ") ? collapsed.length - 1 : collapsed.length;
  return collapsed.slice(start, end);
}

function isWhiteSpaceAt(text: string, index: number): boolean {
  const code = text.charCodeAt(index);
  if (code < 0x80) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  return WHITESPACE_CHAR.test(text.charAt(index));
}

/** Removes trailing whitespace only; leading indentation and inner spacing stay. */
export function trimTrailingWhitespace(text: string): string {
  // Scanned from the end: an end-anchored regex retries from every start of a whitespace
  // run, which is quadratic on a long run followed by anything else. Every White_Space
  // character is a single UTF-16 code unit, so stepping by code unit is exact.
  let end = text.length;
  while (end > 0 && isWhiteSpaceAt(text, end - 1)) end--;
  return end === text.length ? text : text.slice(0, end);
}

/** Words are the pieces of the normalised text between spaces; punctuation stays attached. */
export function splitWords(text: string): string[] {
  const normalised = normaliseText(text);
  return normalised === "" ? [] : normalised.split(" ");
}

export function countWords(text: string): number {
  return splitWords(text).length;
}

const isAsciiLetter = (char: string): boolean => /^[A-Za-z]$/.test(char);
const isAsciiLowercase = (char: string): boolean => /^[a-z]$/.test(char);

// Looks at the last two characters only, so joining stays linear in the text length.
function endsWithBrokenWord(text: string): boolean {
  return text.endsWith("-") && isAsciiLetter(text.charAt(text.length - 2));
}

/**
 * Joins wrapped lines into one text. A word broken at a line end ("Fri-" then "day")
 * is rejoined; anything else ("2-" then "day", "Fri-" then "Day") keeps its hyphen
 * and gains a space, because those are more likely real hyphens.
 */
export function joinLines(texts: readonly string[]): string {
  // Pieces joined by spaces at the end; a rejoined word only ever edits the last piece,
  // so long blocks are not copied over and over.
  const pieces: string[] = [];
  for (const text of texts) {
    const next = normaliseText(text);
    if (next === "") continue;
    const last = pieces.length - 1;
    if (last >= 0 && endsWithBrokenWord(pieces[last]) && isAsciiLowercase(next.charAt(0))) {
      pieces[last] = pieces[last].slice(0, -1) + next;
    } else {
      pieces.push(next);
    }
  }
  return pieces.join(" ");
}
