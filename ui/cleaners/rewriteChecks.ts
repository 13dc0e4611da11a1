// Checking a model's rewrite of a passage in code: its length, the terms it must keep,
// stock phrases, how many words changed, and company details coming back. Each failed
// check gives a note that the next attempt shows the model.
import { countWords } from "../structuring/text";
import { findEmails } from "./emails";
import type { PassageKind } from "./passages";
import { placeholderSpans } from "./placeholders";

/** Which rewriting cleaners are active, and the company details that must not come back. */
export interface RewriteOptions {
  company: boolean;
  tone: boolean;
  reword: boolean;
  /** The company map's keys; empty without `company`. */
  banned: readonly string[];
}

/** Stock phrases that make text sound machine-written. */
export const BANNED_PHRASES: readonly string[] = [
  "delve", "delves", "delving", "tapestry", "testament to", "in the realm of", "ever-evolving", "ever-changing",
  "seamless", "seamlessly", "leverage", "leveraging", "pivotal", "game-changer", "game changer", "cutting-edge",
  "furthermore", "moreover", "in conclusion", "it's important to note", "it is important to note",
  "it's worth noting", "it is worth noting", "navigate the", "navigating the", "unlock the", "unlocking the",
  "elevate your", "embark on", "a rich tapestry", "in today's fast-paced", "in today's digital",
  "plays a crucial role", "plays a vital role", "a myriad of", "underscores", "showcasing", "foster a", "fostering",
  "holistic", "synergy", "synergies",
];

/** The least share of words a reword must change, and the passages held to it. */
export const MIN_CHANGED_SHARE = 0.1;
export const MIN_REWORD_WORDS = 8;

const LINK = /https?:\/\/[^\s)]*[^\s).,;:!?]/gi;
const INLINE_CODE = /`[^`]+`/g;
const NUMBER = /[0-9]+(?:[.,:/][0-9]+)*%?/g;
const ACRONYM = /\b[A-Z]{2,}[A-Z0-9]*s?\b/g;
const IDENTIFIER = /(?<![A-Za-z0-9_-])[A-Za-z0-9_-]{3,}(?![A-Za-z0-9_-])/g;
const CAPITALISED_RUN = /(?<=[\p{Ll}0-9,;)] )\p{Lu}[\p{L}'\u2019-]+(?: \p{Lu}[\p{L}'\u2019-]+)*/gu;
const I_CONTRACTION = /^I['\u2019]/;

/**
 * The terms a rewrite must keep exactly: placeholders always; with specifics protected
 * also links, e-mail addresses, inline code, numbers, acronyms, identifiers and, in
 * running text, names (capitalised words that do not start a sentence).
 */
export function protectedTerms(text: string, kind: PassageKind, protectSpecifics: boolean): string[] {
  const terms = new Set<string>();
  for (const { start, end } of placeholderSpans(text)) terms.add(text.slice(start, end));
  if (!protectSpecifics) return [...terms];
  for (const [link] of text.matchAll(LINK)) terms.add(link);
  for (const { start, end } of findEmails(text)) terms.add(text.slice(start, end));
  for (const [code] of text.matchAll(INLINE_CODE)) terms.add(code);
  for (const [number] of text.matchAll(NUMBER)) terms.add(number);
  for (const [acronym] of text.matchAll(ACRONYM)) terms.add(acronym);
  for (const [token] of text.matchAll(IDENTIFIER)) {
    if (/[A-Za-z]/.test(token) && /[0-9_]/.test(token)) terms.add(token);
  }
  if (kind === "paragraph" || kind === "item" || kind === "caption") {
    for (const [run] of text.matchAll(CAPITALISED_RUN)) {
      if (!I_CONTRACTION.test(run)) terms.add(run);
    }
  }
  return [...terms];
}

const EDGE_PUNCTUATION = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;

/** Lower-cased words without the punctuation around them, for comparing two texts. */
export function comparisonWords(text: string): string[] {
  return text
    .toLowerCase()
    .split(/\s+/)
    .map((piece) => piece.replace(EDGE_PUNCTUATION, ""))
    .filter((word) => word !== "");
}

/** The length of the longest common subsequence of two word lists, in linear memory. */
function commonSubsequence(a: readonly string[], b: readonly string[]): number {
  let previous = new Uint32Array(b.length + 1);
  let row = new Uint32Array(b.length + 1);
  for (const word of a) {
    for (let j = 1; j <= b.length; j++) {
      row[j] = word === b[j - 1] ? previous[j - 1] + 1 : Math.max(previous[j], row[j - 1]);
    }
    [previous, row] = [row, previous];
  }
  return previous[b.length];
}

/** The share of a's words that b does not keep in order: 0 for a copy, 1 for all new words. */
export function changedFraction(a: string, b: string): number {
  const words = comparisonWords(a);
  if (words.length === 0) return 0;
  return 1 - commonSubsequence(words, comparisonWords(b)) / words.length;
}

const HAS_LETTER = /\p{L}/u;

/** Words that may be swapped: not part of a protected term, with a letter; longer words first. */
export function swapCandidates(text: string, kind: PassageKind, protectSpecifics: boolean): string[] {
  const kept = new Set(protectedTerms(text, kind, protectSpecifics).flatMap(comparisonWords));
  const words = [...new Set(comparisonWords(text))].filter((word) => !kept.has(word) && HAS_LETTER.test(word));
  const long = (word: string): boolean => [...word].length > 3;
  return [...words.filter(long), ...words.filter((word) => !long(word))];
}

/** En and em dashes out: "1–3" becomes "1-3", "fast—really fast" becomes "fast, really fast". */
export function removeDashes(text: string): string {
  return text
    .replace(/([0-9])\s*[\u2013\u2014]\s*(?=[0-9])/g, "$1-")
    .replace(/\s*[\u2013\u2014]\s*/g, ", ")
    .replace(/,\s*([.,;:!?])/g, "$1")
    .replace(/^,\s*/, "")
    .replace(/\s{2,}/g, " ")
    .trim();
}

const ESCAPE = /[.*+?^${}()|[\]\\]/g;
const WORD_EDGE = /^[\p{L}\p{N}_]$/u;

/**
 * The rewrite with the original's placeholders written exactly as in the original
 * ("person a" becomes "Person A") and a capital first letter kept. A placeholder that
 * starts or ends with a letter only counts as a whole word, so "person about" stays.
 */
export function restorePlaceholders(original: string, rewrite: string): string {
  let text = rewrite;
  const seen = new Set<string>();
  for (const { start, end } of placeholderSpans(original)) {
    const placeholder = original.slice(start, end);
    if (seen.has(placeholder)) continue;
    seen.add(placeholder);
    const before = WORD_EDGE.test(placeholder[0]) ? "(?<![\\p{L}\\p{N}_])" : "";
    const after = WORD_EDGE.test(placeholder[placeholder.length - 1]) ? "(?![\\p{L}\\p{N}_])" : "";
    const pattern = new RegExp(before + placeholder.replace(ESCAPE, "\\$&") + after, "giu");
    text = text.replace(pattern, () => placeholder);
  }
  if (/^\p{Lu}/u.test(original) && /^\p{Ll}/u.test(text)) {
    const first = String.fromCodePoint(text.codePointAt(0) as number);
    text = first.toUpperCase() + text.slice(first.length);
  }
  return text;
}

// Each phrase on its own, not touching a letter on either side, in any letter case.
const PHRASE_PATTERNS = new Map(
  BANNED_PHRASES.map((phrase) => [phrase, new RegExp(`(?<!\\p{L})${phrase.replace(ESCAPE, "\\$&")}(?!\\p{L})`, "iu")]),
);

function hasPhrase(text: string, phrase: string): boolean {
  return (PHRASE_PATTERNS.get(phrase) as RegExp).test(text);
}

/** A stock phrase or an en or em dash: the marks the tone cleaner takes out. */
function hasMachineMarks(text: string): boolean {
  return /[\u2013\u2014]/.test(text) || BANNED_PHRASES.some((phrase) => hasPhrase(text, phrase));
}

/** "[API key 2]" gives "api key". */
function blankLabel(term: string): string | null {
  const match = /^\[([A-Za-z][A-Za-z ]*?)(?: [0-9]+)?\]$/.exec(term);
  return match ? match[1].toLowerCase() : null;
}

function withoutPlaceholders(text: string): string {
  let out = "";
  let copied = 0;
  for (const { start, end } of placeholderSpans(text)) {
    out += text.slice(copied, start) + " ";
    copied = end;
  }
  return out + text.slice(copied);
}

const DOUBLED_WORD = /(?<![\p{L}\p{N}_])([\p{L}\p{N}_'\u2019-]+) \1(?![\p{L}\p{N}_])/giu;

/**
 * The first word the rewrite gives twice in a row ("its its") that the original never
 * doubles: a slip of a small model, which garbles the sentence.
 */
export function newDoubledWord(original: string, rewrite: string): string | null {
  const had = new Set([...original.matchAll(DOUBLED_WORD)].map((m) => m[1].toLowerCase()));
  for (const match of rewrite.matchAll(DOUBLED_WORD)) {
    if (!had.has(match[1].toLowerCase())) return match[0];
  }
  return null;
}

/** The run of words that shows a rewrite copied its instructions rather than the passage. */
export const ECHO_RUN_WORDS = 6;

function wordRuns(words: readonly string[], length: number): Set<string> {
  const runs = new Set<string>();
  for (let i = 0; i + length <= words.length; i++) runs.add(words.slice(i, i + length).join(" "));
  return runs;
}

/**
 * Whether the rewrite repeats a run of ECHO_RUN_WORDS words of the request's own
 * instructions that the original does not hold: a small model sometimes answers with
 * its system text instead of the passage.
 */
export function echoesInstructions(original: string, rewrite: string, instructions: string): boolean {
  if (instructions === "") return false;
  const given = wordRuns(comparisonWords(instructions), ECHO_RUN_WORDS);
  const own = wordRuns(comparisonWords(original), ECHO_RUN_WORDS);
  for (const run of wordRuns(comparisonWords(rewrite), ECHO_RUN_WORDS)) {
    if (given.has(run) && !own.has(run)) return true;
  }
  return false;
}

/**
 * Why a rewrite of `original` is not acceptable, as notes for the model; none when it
 * passes. Specifics (numbers, names, links) must be kept unless `company` is active,
 * which makes them generic on purpose. `instructions` is the text the request gave the
 * model (system text and instructions); an answer that copies it is refused.
 */
export function checkRewrite(
  original: string,
  rewrite: string,
  kind: PassageKind,
  options: RewriteOptions,
  instructions = "",
): string[] {
  if (rewrite.trim() === "") return ["It came back empty. Rewrite the whole passage."];
  if (echoesInstructions(original, rewrite, instructions)) {
    return ["It repeated the instructions instead of the passage. Rewrite the passage itself."];
  }
  const notes: string[] = [];
  const d = countWords(original);
  const h = countWords(rewrite);
  if (d >= 6 && (h < d / 2 || h > 1.8 * d)) {
    notes.push(`It has ${h} words but the original has ${d}. Keep about the same length and every point.`);
  } else if (d < 6 && h > d + 4) {
    notes.push(`It turned a ${d}-word ${kind === "heading" ? "heading" : "label"} into ${h} words. Keep it short.`);
  }

  const protect = !options.company;
  const originalOutside = withoutPlaceholders(original).toLowerCase();
  const rewriteLower = rewrite.toLowerCase();
  for (const term of protectedTerms(original, kind, protect)) {
    if (rewrite.includes(term)) continue;
    const label = blankLabel(term);
    if (label !== null && originalOutside.includes(label) && rewriteLower.includes(label)) continue;
    notes.push(`It dropped or changed "${term}". Keep it exactly as written.`);
  }

  // A passage longer than a short heading or label that shows what machine-written text
  // has (a stock phrase, a long dash) is to be rewritten, not sent back. One without
  // them may come back as it is: there is nothing to take out, and refusing it would end
  // the run on a passage a person wrote.
  if (
    options.tone &&
    d >= 6 &&
    hasMachineMarks(original) &&
    comparisonWords(rewrite).join(" ") === comparisonWords(original).join(" ")
  ) {
    notes.push("It came back unchanged. Rewrite it as a person would write it.");
  }

  if (options.tone) {
    const phrase = BANNED_PHRASES.find((candidate) => hasPhrase(rewrite, candidate));
    if (phrase !== undefined) {
      notes.push(
        hasPhrase(original, phrase)
          ? `It still uses "${phrase}", which sounds machine-written. Say it in plain words.`
          : `It uses "${phrase}", which sounds machine-written. Say it in plain words.`,
      );
    }
  }

  if (options.reword && d >= MIN_REWORD_WORDS) {
    const share = changedFraction(original, rewrite);
    if (Math.round(share * 1e6) / 1e6 < MIN_CHANGED_SHARE) {
      const k = Math.max(2, Math.ceil(d / 5));
      const candidates = swapCandidates(original, kind, protect).slice(0, 16);
      const choice = candidates.length > 0 ? `, choosing from: ${candidates.map((word) => `"${word}"`).join(", ")}` : "";
      notes.push(`Only ${Math.round(share * 100)}% of the words changed. Replace or reorder at least ${k} words${choice}.`);
    }
  }

  if (options.company) {
    const plain = withoutPlaceholders(rewrite).toLowerCase();
    const back = options.banned.find((detail) => plain.includes(detail.toLowerCase()));
    if (back !== undefined) notes.push(`It still says "${back}". Use a generic description instead.`);
  }

  const doubled = newDoubledWord(original, rewrite);
  if (doubled !== null) notes.push(`It repeats "${doubled}". Write each word once.`);
  return notes;
}
