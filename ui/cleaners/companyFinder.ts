// The company finder: asks the model, in one of two passes, for the details of a group
// of passages that would identify an organisation or give away its plans, each with a
// generic replacement. Every detail must stand in the passages as written.
import type { UserTurn } from "../structuring/modelRequest";
import { countWords } from "../structuring/text";
import { CleanerError } from "./errors";
import { foldCase, locateInPassages } from "./locate";
import { askModel, asRecord, parseJsonAnswer, type ModelAccess } from "./modelCall";
import { formatPassages, type LivePassage } from "./passages";
import { containsPlaceholder } from "./placeholders";

export interface CompanyDetail {
  /** The detail as written in the passage. */
  text: string;
  /** Its generic replacement, trimmed. */
  generic: string;
}

export const COMPANY_SYSTEM_TEXT =
  "You protect companies from leaks. You copy details exactly and suggest generic replacements. You never explain.";
export const COMPANY_MAX_TOKENS = 1536;
/** The answer when the passages name no company, in the model's own form. */
export const COMPANY_NOTHING_FOUND = JSON.stringify({ terms: [] });
export const COMPANY_PASSES = 2;
const ATTEMPTS = 2;
const MAX_DETAIL_WORDS = 8;
/** Replacements are short phrases such as "a seven-figure sum"; longer ones never fit a sentence. */
export const MAX_GENERIC_CHARS = 40;

/** What the model is asked to list: pass 0 looks for plans and figures, pass 1 for names. */
export const COMPANY_PASS_LINES: readonly (readonly string[])[] = [
  [
    "Imagine this text leaked. List every specific detail in it that would identify the organisation or give away its plans or trade secrets:",
    "- money amounts, prices, revenue, costs, margins, headcounts, volumes and other business figures",
    "- dates, quarters and deadlines tied to plans, launches or deals",
    "- specific places, markets, offices and sites",
    "- people named with their role at the organisation",
    "- specific processes, formulas, settings or technical details that would be a trade secret",
    "- the organisation's own name and anything else that points to it",
    "Only list what is specific to this organisation and its plans. Ordinary words (even capitalised ones such as table headers like Owner, Status or Monthly), common job titles, general technical terms, usernames, port numbers and passwords are not company details.",
  ],
  [
    "List every name of an organisation or a thing in the passages below, including in headings: companies (the writer's own, customers, partners, suppliers, investors, competitors), brands, products, projects and codenames, internal tools, systems and teams.",
    "Not people's names, not ordinary words (even capitalised ones such as table headers like Owner, Plan or Monthly, or common plan names like Pro), not general technology names such as Postgres or Excel.",
  ],
];

const REPLACEMENT_LINE =
  'For each one give a generic replacement that keeps its role in the story and fits the sentence, for example: "Northwind Traders" -> "the company", "Project Falcon" -> "the new product", "Globex" -> "a large customer", "$4.2M" -> "a seven-figure sum", "Q3 2027" -> "next year", "Germany" -> "a new market", "Dana Wu, our CTO" -> "the CTO". A person becomes their role only when the text states it, otherwise "a colleague". A replacement must stay true to the original: keep a figure\'s rough size ("£18,400" -> "a five-figure sum") and a customer a customer.';

const SKIP_LINE =
  'Skip words in square brackets and names like "Person A": they are already hidden. Copy each detail exactly as it appears, with the id of its passage. If there is nothing, return an empty list.';

const CHECK_LINE = `Each detail is checked: it must be a name, a figure, a date or a place of a few words, never a clause or a sentence; its text must stand in its passage exactly as written and be at most ${MAX_DETAIL_WORDS} words; its generic must be a short phrase that does not repeat the text; and a detail is listed only once.`;

/**
 * The user turn of one company finder request. The note quotes the model's earlier
 * answer, which quotes the passages, so it goes after the fixed instructions.
 */
export function companyPrompt(pass: number, passageLines: string, note = ""): UserTurn {
  const instructions = [...COMPANY_PASS_LINES[pass], REPLACEMENT_LINE, SKIP_LINE, CHECK_LINE].join("\n");
  const user = [note, "PASSAGES:", passageLines, "JSON:"].filter((line) => line !== "").join("\n");
  return { instructions: instructions + "\n", user };
}

/** The words of a text with where each starts and ends. */
function wordSpans(text: string): { start: number; end: number; word: string }[] {
  return [...text.matchAll(/\S+/g)].map((m) => ({ start: m.index, end: m.index + m[0].length, word: m[0] }));
}

// A word of a name starts with a capital, a digit or a sign ("RoadRunner 3000", "eBay",
// "£18,400"); a few lower-case words join the words of one name ("Bank of America").
const NAME_WORD = /^(?:[\p{Lu}\p{N}\p{Sc}#@&]|\p{Ll}+\p{Lu})/u;
const NAME_JOINER = new Set(["of", "de", "du", "la", "le", "van", "von", "der", "da", "di", "y", "&"]);
const POSSESSIVE = /['\u2019]s$/u;

/**
 * The names a passage can hold: every run of up to MAX_DETAIL_WORDS words of a name
 * ("Hooli's Nucleus", "Nucleus", "Hooli"), as written, without the punctuation around
 * it, neither starting nor ending with a joining word. The names pass chooses from these,
 * so a model that would copy a clause can only name what is in it.
 */
export function nameCandidates(texts: readonly string[]): string[] {
  const found = new Set<string>();
  for (const text of texts) {
    const words = [...text.matchAll(/\S+/g)].map((m) => {
      const inner = /^([^\p{L}\p{N}\p{Sc}#@&]*)(.*?)[^\p{L}\p{N}%]*$/u.exec(m[0]) as RegExpExecArray;
      const start = m.index + inner[1].length;
      const end = start + inner[2].length;
      return { word: inner[2], start, end, opens: inner[1] !== "", closes: end < m.index + m[0].length };
    });
    for (let i = 0; i < words.length; i++) {
      if (!NAME_WORD.test(words[i].word)) continue;
      for (let j = i; j < words.length && j < i + MAX_DETAIL_WORDS; j++) {
        const { word } = words[j];
        const joiner = NAME_JOINER.has(word);
        // Punctuation between two words ("Globex, Initech", "eBay (Nucleus") ends the name.
        if ((j > i && words[j].opens) || (!joiner && !NAME_WORD.test(word))) break;
        if (!joiner) {
          const span = text.slice(words[i].start, words[j].end);
          found.add(span);
          if (POSSESSIVE.test(span)) found.add(span.replace(POSSESSIVE, ""));
        }
        if (words[j].closes) break;
      }
    }
  }
  return [...found].filter((name) => name.length >= 2);
}

/**
 * The answer schema, bounded by what the passages can hold: no more details than the
 * group has distinct words, each text no longer than the longest run of
 * MAX_DETAIL_WORDS words in a passage, and each replacement a short phrase. Without
 * these bounds a small model repeats items until its token budget runs out and the
 * answer ends as broken JSON. The names pass (1) chooses each text from the names the
 * passages hold (`nameCandidates`).
 */
export function companySchema(group: readonly Pick<LivePassage, "id" | "current">[], pass = 0): object {
  const names = pass === 1 ? nameCandidates(group.map((passage) => passage.current)) : [];
  const distinct = new Set<string>();
  let longest = 2;
  for (const passage of group) {
    const words = wordSpans(passage.current);
    for (const [i, span] of words.entries()) {
      distinct.add(foldCase(span.word));
      const last = words[Math.min(i + MAX_DETAIL_WORDS, words.length) - 1];
      longest = Math.max(longest, last.end - span.start);
    }
  }
  return {
    type: "object",
    properties: {
      terms: {
        type: "array",
        maxItems: pass === 1 ? names.length : distinct.size,
        items: {
          type: "object",
          properties: {
            id: { type: "integer", enum: group.map((passage) => passage.id) },
            text: pass === 1 ? { type: "string", enum: names } : { type: "string", minLength: 2, maxLength: longest },
            generic: { type: "string", minLength: 1, maxLength: MAX_GENERIC_CHARS },
          },
          required: ["id", "text", "generic"],
        },
      },
    },
    required: ["terms"],
  };
}

export function companyFailedMessage(reason: string): string {
  return `Couldn't find the company details: ${reason}. Nothing was copied.`;
}

type AttemptResult = { ok: true; details: CompanyDetail[] } | { ok: false; reason: string; note: string };

// Words that, written in lower case, never stand inside a name, figure, date or place
// but mark a clause: forms of "be", "have" and "do", modal verbs, subject pronouns and
// words that join clauses. ("Will Smith, our CFO" is a detail; "will ship" is not.)
const CLAUSE_WORDS = new Set([
  "is", "are", "was", "were", "be", "been", "being", "am", "has", "have", "had", "does", "do", "did",
  "will", "would", "shall", "should", "can", "could", "must", "might",
  "we", "you", "he", "she", "they", "it", "that", "which", "who", "because", "although", "unless", "whereas",
]);
// Lower-case words that may join the words of a name ("Bank of America", "Marks & Spencer").
const NAME_JOINERS = new Set(["of", "and", "&", "for", "de", "du", "des", "la", "le", "van", "von", "der", "den", "da", "di", "y", "on", "upon"]);
// A determiner may lead a detail ("the Paris office", "our CTO").
const LEADING = new Set(["the", "a", "an", "our", "their", "its", "his", "her", "my", "your", "this", "next", "last"]);
/** Lower-case words a detail may hold ("two new data centres"), and may add after a name ("the RoadRunner 3000 sensor"). */
const MAX_PLAIN_WORDS = 4;
const MAX_TRAILING_WORDS = 2;

const bareWord = (word: string): string => word.replace(/^[^\p{L}\p{N}&]+|[^\p{L}\p{N}&]+$/gu, "");

/**
 * Whether a finding is a clause rather than a detail: it holds a word that only a clause
 * has, it joins two names with lower-case words ("Initech buys its chips from Vandelay"),
 * or it runs on with more plain words than a described name or figure has (in all, or
 * after its last name: "the Wayne Enterprises account after the outage"). A model that
 * copies a clause would make the whole clause generic.
 */
export function isClause(text: string): boolean {
  const words = text.trim().split(/\s+/).map(bareWord).filter((word) => word !== "");
  if (words.length < 3) return false;
  if (words.some((word) => CLAUSE_WORDS.has(word))) return true;
  const plain = words.map((word, i) => /^\p{Ll}/u.test(word) && !NAME_JOINERS.has(word) && !(i === 0 && LEADING.has(word)));
  if (plain.filter(Boolean).length > MAX_PLAIN_WORDS) return true;
  const named = plain.map((isPlain, i) => !isPlain && !NAME_JOINERS.has(words[i]) && !(i === 0 && LEADING.has(words[i])));
  const first = named.indexOf(true);
  const last = named.lastIndexOf(true);
  if (first === -1) return false;
  return plain.slice(first, last).filter(Boolean).length >= 2 || plain.slice(last).filter(Boolean).length > MAX_TRAILING_WORDS;
}

/** Letters and digits only, lower-cased: "The summer break." and "the summer break" are one. */
const reduced = (text: string): string => foldCase(text).replace(/[^\p{L}\p{N}]+/gu, "");

// A replacement is a phrase of words; JSON or markup in it is a broken answer.
const BROKEN_GENERIC = /[{}"\\<>]/;

/** A word such as "The" or "We" alone: at a sentence's start it looks like a name, but replacing it would hit every sentence. */
const PREPOSITIONS = new Set(["in", "to", "as", "at", "by", "with", "from", "into", "onto", "over", "under", "after", "before", "than"]);
const isFunctionWord = (text: string): boolean => {
  const word = foldCase(text.trim());
  return CLAUSE_WORDS.has(word) || NAME_JOINERS.has(word) || LEADING.has(word) || PREPOSITIONS.has(word);
};

/** One lower-case word with no digit ("signed", "chips"): an ordinary word, never a company detail. */
const isOrdinaryWord = (text: string): boolean => /^\p{Ll}[\p{Ll}'\u2019-]*$/u.test(text.trim());

const ESCAPED = /[.*+?^${}()|[\]\\]/g;

/** Whether a replacement names one of the passages' names itself: a generic never does. */
function namesOne(generic: string, names: ReadonlySet<string>): boolean {
  return [...names].some(
    (name) =>
      name.length >= 3 &&
      !isFunctionWord(name) &&
      new RegExp(`(?<![\\p{L}\\p{N}])${name.replace(ESCAPED, "\\$&")}(?![\\p{L}\\p{N}])`, "u").test(generic),
  );
}

function keep(detail: CompanyDetail, names: ReadonlySet<string>, namesOnly: boolean): boolean {
  const { text, generic } = detail;
  return (
    text.length >= 2 &&
    !isFunctionWord(text) &&
    !isOrdinaryWord(text) &&
    (!namesOnly || names.has(text)) &&
    !containsPlaceholder(text) &&
    countWords(text) <= MAX_DETAIL_WORDS &&
    !isClause(text) &&
    generic !== "" &&
    !isFunctionWord(generic) &&
    !BROKEN_GENERIC.test(generic) &&
    !namesOne(generic, names) &&
    !reduced(generic).includes(reduced(text))
  );
}

function readAnswer(
  answer: string,
  group: readonly LivePassage[],
  strict: boolean,
  names: ReadonlySet<string>,
  namesOnly: boolean,
): AttemptResult {
  const parsed = parseJsonAnswer(answer);
  if (!parsed.ok) return { ok: false, reason: parsed.reason, note: "" };
  const terms = asRecord(parsed.value)?.terms;
  if (!Array.isArray(terms)) return { ok: false, reason: "terms is not a list", note: "" };

  const located: CompanyDetail[] = [];
  const missing: string[] = [];
  for (const entry of terms) {
    const item = asRecord(entry);
    const text = typeof item?.text === "string" ? item.text : "";
    // Anything holding a placeholder is already hidden and would be dropped below; it can
    // never be located either, since placeholders never match.
    if (containsPlaceholder(text)) continue;
    const at = locateInPassages(text, group);
    if (at === null) {
      missing.push(`"${text}" in [${String(item?.id ?? "")}]`);
      continue;
    }
    const generic = typeof item?.generic === "string" ? item.generic.trim() : "";
    located.push({ text: at, generic });
  }
  // A clause is asked about again unless the same answer also names what is inside it.
  const clauses = located.filter(
    (detail) => isClause(detail.text) && !located.some((other) => other !== detail && !isClause(other.text) && detail.text.includes(other.text)),
  );
  if (strict && (missing.length > 0 || clauses.length > 0)) {
    const notes = [];
    if (missing.length > 0) notes.push(`Last time these were not in their passage as written: ${missing.join(", ")}. Copy exactly.`);
    if (clauses.length > 0) {
      notes.push(
        `Last time these were whole clauses, not details: ${clauses.map((detail) => `"${detail.text}"`).join(", ")}. List only the names, figures, dates and places inside them, each on its own.`,
      );
    }
    return {
      ok: false,
      reason:
        missing.length > 0
          ? `${missing.length} detail(s) were not in their passage as written`
          : `${clauses.length} detail(s) were whole clauses`,
      note: notes.join(" "),
    };
  }
  return { ok: true, details: located.filter((detail) => keep(detail, names, namesOnly)) };
}

/**
 * The company details one pass names in a group, as written in the passages, in answer
 * order. Two attempts: in the first a detail that is not in the passages fails the
 * attempt and leaves a note; in the second such details are left out. Throws
 * CleanerError for `company` when both fail; a runner failure or an abort ends it at once.
 */
export async function findCompanyDetails(
  group: readonly LivePassage[],
  model: ModelAccess,
  pass: number,
): Promise<CompanyDetail[]> {
  const lines = formatPassages(group);
  const schema = companySchema(group, pass);
  // The names pass may only name the passages' names; with none there is nothing to ask.
  const names = new Set(nameCandidates(group.map((passage) => passage.current)));
  if (pass === 1 && names.size === 0) return [];
  let note = "";
  let reason = "";
  for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
    const answer = await askModel(model, {
      system: COMPANY_SYSTEM_TEXT,
      ...companyPrompt(pass, lines, note),
      schema,
      temperature: 0,
      seed: attempt + 1,
      maxTokens: COMPANY_MAX_TOKENS,
      // Most passages name no company: the empty answer is the likely one.
      draft: COMPANY_NOTHING_FOUND,
    });
    const result = readAnswer(answer, group, attempt === 0, names, pass === 1);
    if (result.ok) return result.details;
    reason = result.reason;
    note = result.note;
  }
  throw new CleanerError("company", companyFailedMessage(reason));
}
