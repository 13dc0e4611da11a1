// One rewriting request: the instructions of the active rewriting cleaners, the rules
// every rewrite keeps, the notes of earlier tries, and the passages; the answer read back
// as each passage's new text.
import type { UserTurn } from "../structuring/modelRequest";
import { countWords } from "../structuring/text";
import { askModel, asRecord, parseJsonAnswer, type ModelAccess } from "./modelCall";
import { formatPassages, type LivePassage } from "./passages";
import { BANNED_PHRASES, type RewriteOptions } from "./rewriteChecks";

export const REWRITE_SYSTEM_TEXT =
  "You are a careful editor. You rewrite passages exactly as instructed and answer with JSON only.";

/** The instruction paragraph of each rewriting cleaner. */
export const REWRITE_INSTRUCTIONS = {
  company:
    "Specific company details in this text have been swapped for generic ones. Make each passage read naturally as a story about a generic company: smooth any awkward wording left by the swaps, and replace anything still specific (exact figures, internal names, precise processes or settings) with a generic equivalent. Never bring a specific detail back.",
  tone:
    "Make it read as if a person wrote it, not a language model. Never use em dashes or en dashes: use commas, full stops or brackets. Avoid stock phrases such as " +
    BANNED_PHRASES.slice(0, 18)
      .map((phrase) => `"${phrase}"`)
      .join(", ") +
    ". No lists of three added for rhythm, no rhetorical questions, fewer adverbs, plain verbs. Mix short and long sentences. Use contractions where they sound natural.",
  reword:
    "Reword it: change at least one word in five (aim for a quarter of the words) using synonyms, a different order of clauses and a different sentence structure, while keeping the meaning.",
} as const;

/**
 * A worked example for the cleaners that change the wording: without one a small model
 * sends the passage back unchanged, which the checks refuse, at every temperature.
 */
export const REWRITE_EXAMPLES = {
  tone: [
    "[0] Moreover, the new rota \u2014 which starts on Monday \u2014 is a game-changer for the whole team.",
    '{"passages":[{"id":0,"text":"The new rota starts on Monday, and it\'ll make a real difference to the team."}]}',
  ],
  reword: [
    "[0] The delivery was late again because the van broke down on the motorway.",
    '{"passages":[{"id":0,"text":"Once more the delivery came late, since the van had broken down on the motorway."}]}',
  ],
} as const;

function exampleLines(options: RewriteOptions): string[] {
  const example = options.reword ? REWRITE_EXAMPLES.reword : options.tone ? REWRITE_EXAMPLES.tone : null;
  return example === null ? [] : [`Example passage: ${example[0]}`, `Example answer: ${example[1]}`];
}

const KEEP_PLACEHOLDERS = '- Keep anything in square brackets, and names like "Person A", exactly as written.';
const KEEP_SPECIFICS =
  "Keep names of people, places, products and organisations, numbers, URLs and technical terms exactly as written.";

/**
 * The user turn: the fixed instructions for these options, then the notes of earlier
 * tries (they quote the passages) and the passages themselves.
 */
export function rewritePrompt(
  options: RewriteOptions,
  passages: readonly Pick<LivePassage, "id" | "current">[],
  history: ReadonlyMap<number, readonly string[]>,
): UserTurn {
  const instructions = [
    "Rewrite each passage below.",
    ...(["company", "tone", "reword"] as const).filter((id) => options[id]).map((id) => REWRITE_INSTRUCTIONS[id]),
    "Always:",
    "- Keep the meaning and every fact. Add nothing: no new facts, opinions, greetings or summaries.",
    options.company ? KEEP_PLACEHOLDERS : `${KEEP_PLACEHOLDERS} ${KEEP_SPECIFICS}`,
    "- Keep about the same length, the same language and any list or heading style. A short heading or label may stay as it is.",
    "- Return every passage id exactly once, with its rewritten text.",
    ...exampleLines(options),
  ].join("\n");
  const tries = passages.flatMap((passage) => {
    const notes = history.get(passage.id) ?? [];
    return notes.length > 0 ? [`Passage [${passage.id}] earlier tries: ${notes.join(" ")} Fix all of these at once.`] : [];
  });
  const user = [...tries, "PASSAGES:", formatPassages(passages), "", "JSON:"].join("\n");
  return { instructions: instructions + "\n", user };
}

export function rewriteSchema(ids: readonly number[]): object {
  return {
    type: "object",
    properties: {
      passages: {
        type: "array",
        minItems: ids.length,
        maxItems: ids.length,
        items: {
          type: "object",
          properties: {
            id: { type: "integer", enum: [...ids] },
            text: { type: "string" },
          },
          required: ["id", "text"],
        },
      },
    },
    required: ["passages"],
  };
}

/** Warmer with every attempt when the wording itself should change; cool for company alone. */
export function rewriteTemperature(options: RewriteOptions, attempt: number): number {
  return options.tone || options.reword ? Math.min(1, (7 + attempt) / 10) : 0.3;
}

export function rewriteMaxTokens(passages: readonly Pick<LivePassage, "current">[]): number {
  const words = passages.reduce((sum, passage) => sum + countWords(passage.current), 0);
  return Math.min(4096, Math.round(words * 2.6) + 300);
}

/** An answer that could not be read: its reason becomes the note of every passage asked. */
export interface RewriteAnswerError {
  error: string;
}

export type RewriteAnswer = Map<number, string> | RewriteAnswerError;

/**
 * Asks for rewrites of the passages and returns each returned id's text (a missing text
 * counts as empty; the first entry of an id wins). An answer that is not JSON comes back
 * as a value, not thrown; a runner failure or an abort is thrown.
 */
export async function rewriteRequest(
  passages: readonly LivePassage[],
  options: RewriteOptions,
  model: ModelAccess,
  attempt: number,
  history: ReadonlyMap<number, readonly string[]>,
): Promise<RewriteAnswer> {
  const answer = await askModel(model, {
    system: REWRITE_SYSTEM_TEXT,
    ...rewritePrompt(options, passages, history),
    schema: rewriteSchema(passages.map((passage) => passage.id)),
    temperature: rewriteTemperature(options, attempt),
    seed: 1 + attempt,
    maxTokens: rewriteMaxTokens(passages),
  });
  const parsed = parseJsonAnswer(answer);
  if (!parsed.ok) return { error: parsed.reason };
  const texts = new Map<number, string>();
  const items = asRecord(parsed.value)?.passages;
  if (!Array.isArray(items)) return texts;
  for (const entry of items) {
    const item = asRecord(entry);
    const id = item?.id;
    if (typeof id !== "number" || texts.has(id)) continue;
    texts.set(id, typeof item?.text === "string" ? item.text : "");
  }
  return texts;
}
