// Replacing found values with their stand-ins in one left-to-right pass, so a
// replacement is never searched again and a longer value wins over a value inside it.
import { placeholderSpans } from "./placeholders";

// Letters (with their combining marks), digits and the underscore of any script.
const WORD_CHAR = /^[\p{L}\p{M}\p{N}_]$/u;

function isWordChar(char: string | undefined): boolean {
  return char !== undefined && WORD_CHAR.test(char);
}

/** The code point that ends just before `index`, as a string. */
function charBefore(text: string, index: number): string | undefined {
  if (index <= 0) return undefined;
  const low = text.charCodeAt(index - 1);
  if (low >= 0xdc00 && low <= 0xdfff && index >= 2) {
    const high = text.charCodeAt(index - 2);
    if (high >= 0xd800 && high <= 0xdbff) return text.slice(index - 2, index);
  }
  return text[index - 1];
}

function charAt(text: string, index: number): string | undefined {
  const code = text.codePointAt(index);
  return code === undefined ? undefined : String.fromCodePoint(code);
}

interface Term {
  value: string;
  replacement: string;
  /** The value must not be glued to a word character before or after it. */
  boundedStart: boolean;
  boundedEnd: boolean;
}

/** Terms keyed by their first UTF-16 unit, each list longest first (ties in map order). */
function indexTerms(map: ReadonlyMap<string, string>): Map<string, Term[]> {
  const byFirst = new Map<string, Term[]>();
  for (const [value, replacement] of map) {
    if (value === "") continue;
    const term: Term = {
      value,
      replacement,
      boundedStart: isWordChar(charAt(value, 0)),
      boundedEnd: isWordChar(charBefore(value, value.length)),
    };
    const list = byFirst.get(value[0]);
    if (list) list.push(term);
    else byFirst.set(value[0], [term]);
  }
  // Array sort is stable, so equal lengths keep map order.
  for (const list of byFirst.values()) list.sort((a, b) => b.value.length - a.value.length);
  return byFirst;
}

function matchesAt(text: string, index: number, term: Term, limit: number): boolean {
  const end = index + term.value.length;
  if (end > limit || !text.startsWith(term.value, index)) return false;
  if (term.boundedStart && isWordChar(charBefore(text, index))) return false;
  if (term.boundedEnd && isWordChar(charAt(text, end))) return false;
  return true;
}

/**
 * Replaces the map's values in the text, scanning once from left to right. At each
 * position an existing placeholder is skipped whole; otherwise the values are tried
 * longest first and the first that matches is replaced. Matching is case-sensitive, and
 * a value that starts or ends with a word character must not touch another one there.
 * A value never matches across the start of a placeholder, so placeholders stay whole.
 */
export function replaceTerms(text: string, map: ReadonlyMap<string, string>): string {
  if (map.size === 0 || text === "") return text;
  const terms = indexTerms(map);
  const placeholders = placeholderSpans(text);
  let next = 0;
  let out = "";
  let copiedTo = 0;
  let index = 0;
  while (index < text.length) {
    while (next < placeholders.length && placeholders[next].start < index) next++;
    const placeholder = placeholders[next];
    if (placeholder && placeholder.start === index) {
      index = placeholder.end;
      next++;
      continue;
    }
    const limit = placeholder ? placeholder.start : text.length;
    const term = terms.get(text[index])?.find((candidate) => matchesAt(text, index, candidate, limit));
    if (term) {
      out += text.slice(copiedTo, index) + term.replacement;
      index += term.value.length;
      copiedTo = index;
    } else {
      index++;
    }
  }
  return copiedTo === 0 ? text : out + text.slice(copiedTo);
}

const STARTS_UPPER = /^\p{Lu}/u;
const STARTS_LOWER = /^\p{Ll}/u;

/** Keeps a capital at the start when a replacement made it lower case. */
export function keepCapital(before: string, after: string): string {
  if (!STARTS_UPPER.test(before) || !STARTS_LOWER.test(after)) return after;
  const first = charAt(after, 0) ?? "";
  return first.toUpperCase() + after.slice(first.length);
}
