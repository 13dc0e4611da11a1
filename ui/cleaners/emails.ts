// E-mail addresses: on a word boundary, letters, digits and . _ % + -, the at sign,
// letters, digits, . and -, a dot and at least two letters. Written as a scanner that
// works outwards from each at sign: as a pattern, a run such as "a.a.a.a…" would be
// tried again from every dot.
import type { TextSpan } from "./placeholders";
import { isAsciiLetterCode, isAsciiDigitCode, isWordBoundary, runEnd, runStart } from "./scanText";

const AT = 0x40;
const DOT = 0x2e;

function isLocalCode(code: number): boolean {
  if (isAsciiLetterCode(code) || isAsciiDigitCode(code)) return true;
  // . _ % + -
  return code === 0x2e || code === 0x5f || code === 0x25 || code === 0x2b || code === 0x2d;
}

function isDomainCode(code: number): boolean {
  return isAsciiLetterCode(code) || isAsciiDigitCode(code) || code === DOT || code === 0x2d;
}

/** The end of the longest domain after the at sign at `at`, or -1 when there is none. */
function domainEnd(text: string, at: number): number {
  const from = at + 1;
  const end = runEnd(text, from, isDomainCode);
  // The last dot (after at least one character) followed by two letters; the top-level
  // part then takes every letter after that dot.
  for (let dot = end - 3; dot > from; dot--) {
    if (
      text.charCodeAt(dot) === DOT &&
      isAsciiLetterCode(text.charCodeAt(dot + 1)) &&
      isAsciiLetterCode(text.charCodeAt(dot + 2))
    ) {
      return runEnd(text, dot + 1, isAsciiLetterCode);
    }
  }
  return -1;
}

/** Every e-mail address in the text, in order, not overlapping. */
export function findEmails(text: string): TextSpan[] {
  const spans: TextSpan[] = [];
  let floor = 0;
  let at = text.indexOf("@");
  while (at !== -1) {
    const localStart = runStart(text, at, isLocalCode, floor);
    let start = -1;
    for (let index = localStart; index < at; index++) {
      if (isWordBoundary(text, index)) {
        start = index;
        break;
      }
    }
    const end = start === -1 ? -1 : domainEnd(text, at);
    if (end !== -1) {
      spans.push({ start, end });
      floor = end;
      at = text.indexOf("@", end);
    } else {
      at = text.indexOf("@", at + 1);
    }
  }
  return spans;
}
