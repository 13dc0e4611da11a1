// Placeholders: the texts that stand in for hidden details, "[password]", "[API key 2]"
// or "Person A". No cleaner changes a placeholder once it is in the text, and a found
// value that is itself a placeholder is never hidden again.

/** A labelled blank: "[" + kind + "]", numbered when the kind has several values. */
export function labelledBlank(kind: string, number?: number): string {
  return number === undefined ? `[${kind}]` : `[${kind} ${number}]`;
}

/** 0 is A, 25 is Z, 26 is AA, 27 is AB and so on. */
export function letters(k: number): string {
  let n = Math.floor(k) + 1;
  let out = "";
  while (n > 0) {
    n -= 1;
    out = String.fromCharCode(65 + (n % 26)) + out;
    n = Math.floor(n / 26);
  }
  return out;
}

export function personPlaceholder(k: number): string {
  return `Person ${letters(k)}`;
}

// "[" opens every bracketed match and cannot occur inside one, so a failed attempt never
// looks past the next "[" and the whole scan stays linear.
const PLACEHOLDER_SOURCE = String.raw`\[[A-Za-z][A-Za-z ]*?(?: [0-9]+)?\]|\bPerson [A-Z]{1,2}\b`;
const PLACEHOLDER_ALL = new RegExp(PLACEHOLDER_SOURCE, "g");
const PLACEHOLDER_ANY = new RegExp(PLACEHOLDER_SOURCE);
const PLACEHOLDER_WHOLE = new RegExp(`^(?:${PLACEHOLDER_SOURCE})$`);

export interface TextSpan {
  start: number;
  end: number;
}

/** Every placeholder in the text, in order. */
export function placeholderSpans(text: string): TextSpan[] {
  const spans: TextSpan[] = [];
  for (const match of text.matchAll(PLACEHOLDER_ALL)) {
    spans.push({ start: match.index, end: match.index + match[0].length });
  }
  return spans;
}

export function containsPlaceholder(text: string): boolean {
  return PLACEHOLDER_ANY.test(text);
}

/** Whether the trimmed text is exactly one placeholder. */
export function isPlaceholder(text: string): boolean {
  return PLACEHOLDER_WHOLE.test(text.trim());
}

/** The text with every placeholder overwritten by as many copies of `fill`. */
export function maskPlaceholders(text: string, fill = "\u0000"): string {
  return text.replace(PLACEHOLDER_ALL, (match) => fill.repeat(match.length));
}
