// The last resort of rewording: the model picks single words of a passage and gives each
// a one-word replacement, and the swaps are made in code, so the sentence keeps its shape
// and every protected term.
import type { UserTurn } from "../structuring/modelRequest";
import { countWords } from "../structuring/text";
import { askModel, asRecord, parseJsonAnswer, type ModelAccess } from "./modelCall";
import type { LivePassage } from "./passages";
import { swapCandidates, type RewriteOptions } from "./rewriteChecks";

export const SWAP_SYSTEM_TEXT = "You are a careful editor. You answer with JSON only.";
export const SWAP_MAX_TOKENS = 400;

const PHRASAL = /([\p{L}\p{N}'\u2019]+)(?=[ -](over|up|off|out|down|away|back)(?!\p{L}))/gu;
const ESCAPE = /[.*+?^${}()|[\]\\]/g;
const ONE_WORD = /^[\p{L}'\u2019-]+$/u;
const DOUBLED = /(?<![\p{L}\p{N}_])([\p{L}\p{N}_'\u2019-]+) \1(?![\p{L}\p{N}_])/giu;

// Function words: swapping one for another ("these" for "that", "I" for "me") breaks the
// sentence's grammar rather than rewording it, and a quantifier for another ("some" for
// "most") changes a fact, so swaps keep to content words.
const FUNCTION_WORDS = new Set(
  (
    "a an the this that these those my your his her its our their me him us them i you he she it we they " +
    "and or but nor so yet if as at by for from in into of off on onto out over to up with without about " +
    "is are was were be been being am do does did has have had will would shall should can could may might must " +
    "not no than then there here what which who whom whose when where why how all any each some such very just " +
    "most many few more less several every other both either neither please"
  ).split(" "),
);

/** Words of phrasal pairs such as "takes over" or "sign-off": swapping either breaks the phrase. */
function phrasalWords(text: string): Set<string> {
  const words = new Set<string>();
  for (const match of text.toLowerCase().matchAll(PHRASAL)) {
    words.add(match[1]);
    words.add(match[2]);
  }
  return words;
}

function doubledWords(text: string): Set<string> {
  return new Set([...text.matchAll(DOUBLED)].map((match) => match[1].toLowerCase()));
}

/** How many swaps a passage needs: one word in ten, rounded up, and one more. */
export function swapsWanted(text: string): number {
  return Math.ceil(countWords(text) / 10) + 1;
}

/** The words a swap may touch, or null when there are too few for the swaps wanted. */
export function swapWordChoice(passage: Pick<LivePassage, "current" | "kind">, options: RewriteOptions): string[] | null {
  const excluded = phrasalWords(passage.current);
  const candidates = swapCandidates(passage.current, passage.kind, !options.company).filter(
    (word) => !excluded.has(word) && !FUNCTION_WORDS.has(word),
  );
  return candidates.length < swapsWanted(passage.current) ? null : candidates;
}

/**
 * The user turn. Its first line names how many words to choose, so only the system text
 * is shared by every swap request.
 */
export function swapPrompt(text: string, n: number, candidates: readonly string[]): UserTurn {
  const user = [
    `Choose ${n} different words from WORDS and give each a one-word replacement of the same kind (a noun for a noun, a verb for a verb in the same tense), so the sentence stays grammatical and means the same with no other change. Skip words that are part of a phrase such as "takes over" or "sign-off".`,
    "SENTENCE: " + text,
    "WORDS: " + candidates.join(", "),
    "",
    "JSON:",
  ].join("\n");
  return { instructions: "", user };
}

export function swapSchema(n: number, candidates: readonly string[]): object {
  return {
    type: "object",
    properties: {
      swaps: {
        type: "array",
        minItems: n,
        maxItems: Math.min(candidates.length, n + 2),
        items: {
          type: "object",
          properties: {
            word: { type: "string", enum: [...candidates] },
            replacement: { type: "string" },
          },
          required: ["word", "replacement"],
        },
      },
    },
    required: ["swaps"],
  };
}

/** Words of the swap request's own instructions, which a model sometimes gives back as a replacement. */
const PROMPT_WORDS = new Set(
  (swapPrompt("", 0, []).user.toLowerCase().match(/\p{L}+/gu) ?? []).filter((word) => word.length >= 4),
);

const commonPrefix = (a: string, b: string): number => {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  return i;
};

/** "-ing", a past "-ed" and a plural or third-person "-s": a swap keeps the word's form. */
const endsIng = (word: string): boolean => word.length >= 5 && word.endsWith("ing");
const endsEd = (word: string): boolean => word.length >= 5 && word.endsWith("ed");
const endsS = (word: string): boolean => word.length >= 3 && /[^siu']s$/.test(word);

const LATIN_LETTERS = /^[a-z'\u2019-]+$/;
const LATIN_VOWEL = /[aeiouy]/;

/**
 * Whether a one-word replacement rewords the word: not the same word in another form
 * ("stop" and "stopped", "reminders" and "reminder"), the same form ("sending" not for
 * "presents", "remember" not for "recalls", "finished" not for "done"), not a word of the request's instructions
 * that the text lacks, and shaped like a word (a Latin-letter word has a vowel and no
 * letter three times running).
 */
export function isFairSwap(word: string, replacement: string, text: string): boolean {
  const from = word.toLowerCase();
  const to = replacement.toLowerCase();
  if (from === to) return false;
  const shorter = Math.min(from.length, to.length);
  if (commonPrefix(from, to) >= Math.max(3, shorter - 2)) return false;
  if (endsIng(from) !== endsIng(to) || endsS(from) !== endsS(to)) return false;
  // An irregular past for a regular one is fine in principle, but "done" for "finished"
  // is the usual slip: a past in "-ed" keeps one.
  if (endsEd(from) && !endsEd(to)) return false;
  // "the initially test": an adverb in "-ly" for a word that is not one.
  if (to.endsWith("ly") && !from.endsWith("ly")) return false;
  if (PROMPT_WORDS.has(to) && !text.toLowerCase().split(/[^\p{L}]+/u).includes(to)) return false;
  if (/(\p{L})\1\1/u.test(to)) return false;
  return !LATIN_LETTERS.test(to) || LATIN_VOWEL.test(to);
}

/**
 * Applies the swaps in order to the first whole-word occurrence of each word. A swap is
 * skipped when its word was already swapped or is not a candidate, when its replacement
 * is not one word or does not reword it fairly (`isFairSwap`), or when it would double
 * a word; null when none was made.
 */
export function applySwaps(text: string, swaps: readonly unknown[], candidates: readonly string[]): string | null {
  const done = new Set<string>();
  let current = text;
  let applied = 0;
  for (const entry of swaps) {
    const swap = asRecord(entry);
    const word = swap?.word;
    if (typeof word !== "string" || done.has(word) || !candidates.includes(word)) continue;
    const replacement = typeof swap?.replacement === "string" ? swap.replacement.replace(/\s+/g, " ").trim() : "";
    if (!ONE_WORD.test(replacement) || !isFairSwap(word, replacement, text)) continue;
    const pattern = new RegExp(`(?<![\\p{L}\\p{N}_])${word.replace(ESCAPE, "\\$&")}(?![\\p{L}\\p{N}_])`, "iu");
    const match = pattern.exec(current);
    if (!match) continue;
    const capital = /^\p{Lu}/u.test(match[0]);
    const first = String.fromCodePoint(replacement.codePointAt(0) as number);
    const swapped = capital ? first.toUpperCase() + replacement.slice(first.length) : replacement;
    const next = current.slice(0, match.index) + swapped + current.slice(match.index + match[0].length);
    const before = doubledWords(current);
    if ([...doubledWords(next)].some((doubled) => !before.has(doubled))) continue;
    current = next;
    done.add(word);
    applied++;
  }
  return applied > 0 ? current : null;
}

/** A reworded text made of single word swaps, or null when none could be made. */
export async function swapWords(
  passage: Pick<LivePassage, "current" | "kind">,
  options: RewriteOptions,
  model: ModelAccess,
): Promise<string | null> {
  const candidates = swapWordChoice(passage, options);
  if (candidates === null) return null;
  const n = swapsWanted(passage.current);
  const answer = await askModel(model, {
    system: SWAP_SYSTEM_TEXT,
    ...swapPrompt(passage.current, n, candidates),
    schema: swapSchema(n, candidates),
    temperature: 0.5,
    seed: 11,
    maxTokens: SWAP_MAX_TOKENS,
  });
  const parsed = parseJsonAnswer(answer);
  if (!parsed.ok) return null;
  const swaps = asRecord(parsed.value)?.swaps;
  return Array.isArray(swaps) ? applySwaps(passage.current, swaps, candidates) : null;
}
