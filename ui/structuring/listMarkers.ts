// Recognising the marker a list line was printed with, so items can be renumbered or
// re-bulleted by the renderers and markers are never counted as words.
import { normaliseText } from "./text";

const BULLETS = "•◦▪▫●○■□‣⁃·*+–—-";
const BULLET_CLASS = `[${BULLETS.replace(/[-\]\\^]/g, "\\$&")}]`;

// A bullet, "1." / "12)" / "(3)", or "a." / "B)" / "(c)" — always followed by
// whitespace, so "-5", "1.5" and "a.m." are left alone.
const LEADING_MARKER = new RegExp(`^(?:${BULLET_CLASS}|\\(?(?:[0-9]{1,3}|[A-Za-z])[.)])\\s+`, "u");

/** The item text of one list line: normalised, with one leading marker removed. */
export function listItemText(text: string): string {
  const normalised = normaliseText(text);
  const item = normalised.replace(LEADING_MARKER, "");
  return item === "" ? normalised : item;
}
