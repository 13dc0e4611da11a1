// A second question for dates that a finder called dates of birth: deadlines and
// meeting days are easily mistaken for them, and only a clear yes hides one.
import type { UserTurn } from "../structuring/modelRequest";
import { CleanerError } from "./errors";
import { checkFailedMessage, type FoundItem } from "./findDetails";
import { askModel, asRecord, parseJsonAnswer, type ModelAccess } from "./modelCall";
import { formatPassages, type LivePassage } from "./passages";

export const CONFIRM_SYSTEM_TEXT = "You answer yes or no questions about a text, strictly.";
export const CONFIRM_MAX_TOKENS = 512;

const CONFIRM_INSTRUCTION = "For each numbered question, answer yes only if the passages clearly say so.";

/** The user turn: the fixed instruction, then questions that quote found values and the passages. */
export function confirmPrompt(values: readonly string[], passageLines: string): UserTurn {
  const user = [
    ...values.map(
      (value, n) =>
        `${n}. Is "${value}" a date of birth (the day someone was born, not a deadline, meeting or other date)?`,
    ),
    "PASSAGES:",
    passageLines,
    "",
    "JSON:",
  ].join("\n");
  return { instructions: CONFIRM_INSTRUCTION + "\n", user };
}

/**
 * The expected answer's form, every date a yes: a finder called each one a date of birth. The
 * model's own yes or no stands wherever it differs.
 */
export function confirmDraft(count: number): string {
  return JSON.stringify({ answers: Array.from({ length: count }, (_, n) => ({ n, yes: true })) });
}

export function confirmSchema(count: number): object {
  return {
    type: "object",
    properties: {
      answers: {
        type: "array",
        minItems: count,
        maxItems: count,
        items: {
          type: "object",
          properties: {
            n: { type: "integer", enum: Array.from({ length: count }, (_, n) => n) },
            yes: { type: "boolean" },
          },
          required: ["n", "yes"],
        },
      },
    },
    required: ["answers"],
  };
}

/**
 * The values of the items confirmed as dates of birth; a question without an answer
 * counts as no. One attempt: an unreadable answer fails the run for `personal`.
 */
export async function confirmDates(
  group: readonly LivePassage[],
  items: readonly FoundItem[],
  model: ModelAccess,
): Promise<Set<string>> {
  const confirmed = new Set<string>();
  if (items.length === 0) return confirmed;
  const answer = await askModel(model, {
    system: CONFIRM_SYSTEM_TEXT,
    ...confirmPrompt(items.map((item) => item.text), formatPassages(group)),
    schema: confirmSchema(items.length),
    temperature: 0,
    seed: 1,
    maxTokens: CONFIRM_MAX_TOKENS,
    draft: confirmDraft(items.length),
  });
  const parsed = parseJsonAnswer(answer);
  if (!parsed.ok) throw new CleanerError("personal", checkFailedMessage("personal", parsed.reason));
  const answers = asRecord(parsed.value)?.answers;
  // Without the list nothing was answered; that is as unreadable as broken JSON, and
  // reading it as "no" to everything would leave every date visible unasked.
  if (!Array.isArray(answers)) throw new CleanerError("personal", checkFailedMessage("personal", "the answer had no list"));
  for (const entry of answers) {
    const record = asRecord(entry);
    const n = record?.n;
    if (record?.yes === true && typeof n === "number" && Number.isInteger(n) && n >= 0 && n < items.length) {
      confirmed.add(items[n].text);
    }
  }
  return confirmed;
}
