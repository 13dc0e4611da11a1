// Character tests for the hand-written scanners. Those scanners stand in for patterns
// that a backtracking engine would retry from every position of a long run.

/** The characters JavaScript's `\s` matches. */
export function isSpaceCode(code: number): boolean {
  return (
    (code >= 0x09 && code <= 0x0d) ||
    code === 0x20 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

export function isAsciiLetterCode(code: number): boolean {
  return (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a);
}

export function isAsciiDigitCode(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

/** What `\w` (and so `\b`) counts as a word character. */
export function isWordCode(code: number): boolean {
  return isAsciiLetterCode(code) || isAsciiDigitCode(code) || code === 0x5f;
}

/** Whether `\b` holds at `index`: a word character on exactly one side. */
export function isWordBoundary(text: string, index: number): boolean {
  const before = index > 0 && isWordCode(text.charCodeAt(index - 1));
  const after = index < text.length && isWordCode(text.charCodeAt(index));
  return before !== after;
}

/** The end of the run of characters passing `test` that starts at `from`. */
export function runEnd(text: string, from: number, test: (code: number) => boolean): number {
  let end = from;
  while (end < text.length && test(text.charCodeAt(end))) end++;
  return end;
}

/** The start of the run of characters passing `test` that ends at `to`, not going below `floor`. */
export function runStart(text: string, to: number, test: (code: number) => boolean, floor = 0): number {
  let start = to;
  while (start > floor && test(text.charCodeAt(start - 1))) start--;
  return start;
}
