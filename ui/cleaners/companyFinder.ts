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

const CHECK_LINE = `Each detail is checked: its text must stand in its passage exactly as written and be at most ${MAX_DETAIL_WORDS} words, its generic must be a short phrase that does not repeat the text, and a detail is listed only once.`;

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

/**
 * The answer schema, bounded by what the passages can hold: no more details than the
 * group has distinct words, each text no longer than the longest run of
 * MAX_DETAIL_WORDS words in a passage, and each replacement a short phrase. Without
 * these bounds a small model repeats items until its token budget runs out and the
 * answer ends as broken JSON.
 */
export function companySchema(group: readonly Pick<LivePassage, "id" | "current">[]): object {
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
        maxItems: distinct.size,
        items: {
          type: "object",
          properties: {
            id: { type: "integer", enum: group.map((passage) => passage.id) },
            text: { type: "string", minLength: 2, maxLength: longest },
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

function keep(detail: CompanyDetail): boolean {
  const { text, generic } = detail;
  return (
    text.length >= 2 &&
    !containsPlaceholder(text) &&
    countWords(text) <= MAX_DETAIL_WORDS &&
    generic !== "" &&
    !foldCase(generic).includes(foldCase(text))
  );
}

function readAnswer(answer: string, group: readonly LivePassage[], strict: boolean): AttemptResult {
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
  if (strict && missing.length > 0) {
    return {
      ok: false,
      reason: `${missing.length} detail(s) were not in their passage as written`,
      note: `Last time these were not in their passage as written: ${missing.join(", ")}. Copy exactly.`,
    };
  }
  return { ok: true, details: located.filter(keep) };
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
  const schema = companySchema(group);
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
    const result = readAnswer(answer, group, attempt === 0);
    if (result.ok) return result.details;
    reason = result.reason;
    note = result.note;
  }
  throw new CleanerError("company", companyFailedMessage(reason));
}
