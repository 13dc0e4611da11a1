// Asking a finder about one group of passages. Every value the model names must stand
// in the passages as written; an answer that names something else is asked for once
// more, with a note saying which values were not there.
import type { CleanerId } from "../shared/types";
import { CleanerError } from "./errors";
import { FINDER_NOTHING_FOUND, FINDER_SYSTEM_TEXT, finderPrompt, finderSchema, type Finder } from "./finders";
import { DATE_OF_BIRTH, type DetailKind } from "./kinds";
import { locateInPassages } from "./locate";
import { askModel, asRecord, parseJsonAnswer, type ModelAccess } from "./modelCall";
import { formatPassages, type LivePassage } from "./passages";
import { isPlaceholder } from "./placeholders";
import { isPlausible } from "./plausible";

export interface FoundItem {
  /** The value as written in the passage. */
  text: string;
  kind: DetailKind;
}

export const FINDER_MAX_TOKENS = 1024;
const ATTEMPTS = 2;

type AttemptResult = { ok: true; items: FoundItem[] } | { ok: false; reason: string; note: string };

/** The failure message of a check the hiding step could not complete. */
export function checkFailedMessage(cleaner: CleanerId, reason: string): string {
  const what = cleaner === "secrets" ? "secrets" : "personal details";
  return `Couldn't check this for ${what}: ${reason}. Nothing was copied.`;
}

const MONTH = "(?:jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)[a-z]*\\.?";
const FULL_DATE = new RegExp(
  `(?<![0-9A-Za-z])(?:[0-9]{1,2}(?:st|nd|rd|th)? ${MONTH},? [0-9]{4}|${MONTH} [0-9]{1,2}(?:st|nd|rd|th)?,? [0-9]{4}|[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4})(?![0-9A-Za-z])`,
  "i",
);

/**
 * An address holds no whole date: a finding called an address that does is the date
 * itself, asked about as a date of birth like any other.
 */
function addressOrDate(item: { text: string; kind: unknown }): { text: string; kind: unknown } {
  const date = FULL_DATE.exec(item.text);
  return date ? { text: date[0], kind: DATE_OF_BIRTH } : item;
}

/** A text without the punctuation and spaces at its ends. */
function bare(text: string): string {
  return text.replace(/^[\s\p{P}]+|[\s\p{P}]+$/gu, "");
}

/** A passage of four words or more that ends as a sentence does. */
function isSentence(text: string): boolean {
  return /[.!?]["')\]]*\s*$/.test(text) && text.trim().split(/\s+/).length >= 4;
}

function readAnswer(text: string, finder: Finder, group: readonly LivePassage[]): AttemptResult {
  const parsed = parseJsonAnswer(text);
  if (!parsed.ok) return { ok: false, reason: parsed.reason, note: "" };
  const found = asRecord(parsed.value)?.found;
  if (!Array.isArray(found)) return { ok: false, reason: "the answer had no list", note: "" };

  const located: { text: string; kind: unknown }[] = [];
  const missing: string[] = [];
  for (const entry of found) {
    const item = asRecord(entry);
    const text = typeof item?.text === "string" ? item.text : "";
    // Already hidden: nothing new to find, and it cannot be located because
    // placeholders never match.
    if (isPlaceholder(text)) continue;
    const at = text.trim() === "" ? null : locateInPassages(text, group);
    if (at === null) {
      missing.push(`"${text}" in [${String(item?.id ?? "")}]`);
    } else {
      located.push({ text: at, kind: item?.kind });
    }
  }
  if (missing.length > 0) {
    return {
      ok: false,
      reason: `${missing.length} item(s) were not in their passage as written`,
      note: `Last time these were not in their passage as written: ${missing.join(", ")}. Copy exactly.`,
    };
  }
  const kinds: readonly string[] = finder.kinds;
  // A detail is part of a sentence; a finding that is the whole sentence would hide
  // everything around the detail too.
  const sentences = new Set(group.filter((passage) => isSentence(passage.current)).map((passage) => bare(passage.current)));
  const items = located.map((item) => (item.kind === "address" && kinds.includes(DATE_OF_BIRTH) ? addressOrDate(item) : item)).filter(
    (item): item is FoundItem =>
      typeof item.kind === "string" && kinds.includes(item.kind) && !isPlaceholder(item.text) && isPlausible(item.text, item.kind) &&
      !sentences.has(bare(item.text)),
  );
  return { ok: true, items };
}

/**
 * The details one finder names in a group, as written in the passages and in answer
 * order. Two attempts; the second has seed 2 and the first one's note. Throws
 * CleanerError when both fail; a runner failure or an abort ends it at once.
 */
export async function findDetails(group: readonly LivePassage[], finder: Finder, model: ModelAccess): Promise<FoundItem[]> {
  const lines = formatPassages(group);
  const schema = finderSchema(finder, group.map((passage) => passage.id));
  let note = "";
  let reason = "";
  for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
    const answer = await askModel(model, {
      system: FINDER_SYSTEM_TEXT,
      ...finderPrompt(finder, lines, note),
      schema,
      temperature: 0,
      seed: attempt + 1,
      maxTokens: FINDER_MAX_TOKENS,
      // Most passages hold nothing a finder looks for: its empty answer is the likely one.
      draft: FINDER_NOTHING_FOUND,
    });
    const result = readAnswer(answer, finder, group);
    if (result.ok) return result.items;
    reason = result.reason;
    note = result.note;
  }
  throw new CleanerError(finder.cleaner, checkFailedMessage(finder.cleaner, reason));
}
