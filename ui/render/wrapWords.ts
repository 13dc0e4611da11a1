// Greedy word wrap for the monospaced layout. Widths count UTF-16 code units, like
// every text length in the UI; wide scripts are not measured by display width.

const isHighSurrogate = (code: number): boolean => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number): boolean => code >= 0xdc00 && code <= 0xdfff;

// Where to cut a word that is too long at `width`: one unit earlier when the cut
// would split a surrogate pair, so no half character ends up on either line.
function cutPoint(word: string, start: number, width: number): number {
  const cut = start + width;
  if (!isHighSurrogate(word.charCodeAt(cut - 1)) || !isLowSurrogate(word.charCodeAt(cut))) return cut;
  return width > 1 ? cut - 1 : cut + 1;
}

/** Lines of at most `width` units; words longer than that are cut. Never returns no lines. */
export function wrapWords(text: string, width: number): string[] {
  const lines: string[] = [];
  let current = "";
  for (const word of text.split(" ")) {
    if (word === "") continue;
    let start = 0;
    while (word.length - start > width) {
      if (current !== "") {
        lines.push(current);
        current = "";
      }
      const cut = cutPoint(word, start, width);
      lines.push(word.slice(start, cut));
      start = cut;
    }
    const rest = start === 0 ? word : word.slice(start);
    if (rest === "") continue;
    if (current === "") {
      current = rest;
    } else if (current.length + 1 + rest.length <= width) {
      current += " " + rest;
    } else {
      lines.push(current);
      current = rest;
    }
  }
  if (current !== "") lines.push(current);
  return lines.length > 0 ? lines : [""];
}
