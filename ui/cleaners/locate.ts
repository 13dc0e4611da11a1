// Finding a model's answer in the passages as they are written. The model may change
// letter case; what is hidden is always the text as it stands in the passage.
import type { LivePassage } from "./passages";
import { maskPlaceholders } from "./placeholders";

/**
 * Lower case, one code point at a time, keeping any character whose lower case has a
 * different length ("İ"), so every position in the result is the same in the original.
 */
export function foldCase(text: string): string {
  let out = "";
  for (const char of text) {
    const lower = char.toLowerCase();
    out += lower.length === char.length ? lower : char;
  }
  return out;
}

/**
 * The found text as written in the first passage of the group that holds it, ignoring
 * letter case; placeholders in the passages never match, not even in part. Null when
 * it is not there.
 * The passage id the model gave is not used: models often get it wrong.
 */
export function locateInPassages(found: string, group: readonly Pick<LivePassage, "current">[]): string | null {
  const needle = foldCase(found.trim());
  // NUL is what masks placeholders here; a found text holding one could only ever match
  // inside a placeholder.
  if (needle === "" || needle.includes("\u0000")) return null;
  for (const passage of group) {
    const at = foldCase(maskPlaceholders(passage.current)).indexOf(needle);
    if (at !== -1) return passage.current.slice(at, at + needle.length);
  }
  return null;
}
