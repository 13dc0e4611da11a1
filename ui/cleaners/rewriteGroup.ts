// Rewriting one group of passages: the whole group at once while that works, then each
// failing passage on its own, every rewrite checked in code and sent back with the notes
// of what was wrong. Rewording ends with single word swaps; a passage that still fails
// stops the run.
import type { CleanerId } from "../shared/types";
import { cleanerInfo } from "./catalogue";
import { CleanerError } from "./errors";
import type { ModelAccess } from "./modelCall";
import type { LivePassage } from "./passages";
import { checkRewrite, removeDashes, restorePlaceholders, type RewriteOptions } from "./rewriteChecks";
import { REWRITE_SYSTEM_TEXT, rewritePrompt, rewriteRequest } from "./rewriteRequest";
import { swapWords } from "./swapWords";

/** How a group's requests beyond the first one are counted in the run's progress. */
export interface ExtraRequests {
  /** Requests about to be made, added to the total. */
  planned(count: number): void;
  /** One of them answered. */
  answered(): void;
}

export const MAX_HISTORY = 4;
const MISSING_NOTE = "It was missing from your answer.";

export function rewriteAttempts(options: RewriteOptions): number {
  return options.reword ? 4 : 3;
}

/** The cleaner a rewriting failure is named after, and whose progress line shows. */
export function mainRewriter(options: RewriteOptions): CleanerId {
  return options.reword ? "reword" : options.tone ? "tone" : "company";
}

/**
 * The notes shown next time: earlier ones that did not come up again (an old "Only …"
 * note gives way to a new one), then the new ones, the last four kept.
 */
export function nextHistory(history: readonly string[], notes: readonly string[]): string[] {
  const newOnly = notes.some((note) => note.startsWith("Only "));
  const kept = history.filter((note) => !notes.includes(note) && !(newOnly && note.startsWith("Only ")));
  return [...kept, ...notes].slice(-MAX_HISTORY);
}

/** The start of a passage for a message: up to 60 characters, or 57 and "...". */
function passageStart(text: string): string {
  const chars = [...text];
  return chars.length <= 60 ? text : chars.slice(0, 57).join("") + "...";
}

export function rewriteFailedMessage(cleaner: CleanerId, text: string, notes: readonly string[]): string {
  return `Couldn't finish "${cleanerInfo(cleaner).label}" on the passage "${passageStart(text)}": ${notes.join(" ")} Nothing was copied.`;
}

/** A returned text made ready for checking: one-line, placeholders as written, no dashes for tone. */
function tidy(passage: LivePassage, returned: string, options: RewriteOptions): string {
  const text = restorePlaceholders(passage.current, returned.replace(/\s+/g, " ").trim());
  return options.tone ? removeDashes(text) : text;
}

/**
 * The accepted text of every passage of the group, by id. Throws CleanerError for the
 * main rewriting cleaner when a passage still fails after the last attempt (and, for
 * rewording, the word swaps); a runner failure or an abort is thrown as it is.
 */
export async function rewriteGroup(
  group: readonly LivePassage[],
  options: RewriteOptions,
  model: ModelAccess,
  extra: ExtraRequests,
): Promise<Map<number, string>> {
  const accepted = new Map<number, string>();
  const history = new Map<number, string[]>();
  const lastNotes = new Map<number, string[]>();
  let pending = [...group];
  // What the model was told, whatever the history: an answer that copies it is refused.
  const told = `${REWRITE_SYSTEM_TEXT}\n${rewritePrompt(options, [], new Map()).instructions}`;

  for (let attempt = 0; attempt < rewriteAttempts(options) && pending.length > 0; attempt++) {
    const requests = attempt < 2 ? [pending] : pending.map((passage) => [passage]);
    if (attempt > 0) extra.planned(requests.length);
    for (const request of requests) {
      const answer = await rewriteRequest(request, options, model, attempt, history);
      if (attempt > 0) extra.answered();
      for (const passage of request) {
        let notes: string[];
        let text = "";
        if (!(answer instanceof Map)) {
          notes = [answer.error];
        } else if (!answer.has(passage.id)) {
          notes = [MISSING_NOTE];
        } else {
          text = tidy(passage, answer.get(passage.id) ?? "", options);
          // The notes of earlier tries were in the request as well.
          const asked = [told, ...(history.get(passage.id) ?? [])].join("\n");
          notes = checkRewrite(passage.current, text, passage.kind, options, asked);
        }
        if (notes.length === 0) {
          accepted.set(passage.id, text);
        } else {
          lastNotes.set(passage.id, notes);
          history.set(passage.id, nextHistory(history.get(passage.id) ?? [], notes));
        }
      }
    }
    pending = pending.filter((passage) => !accepted.has(passage.id));
  }

  if (options.reword && pending.length > 0) {
    extra.planned(pending.length);
    for (const passage of pending) {
      const swapped = await swapWords(passage, options, model);
      extra.answered();
      if (swapped === null) continue;
      const notes = checkRewrite(passage.current, swapped, passage.kind, options, told);
      if (notes.length === 0) accepted.set(passage.id, swapped);
      else lastNotes.set(passage.id, notes);
    }
    pending = pending.filter((passage) => !accepted.has(passage.id));
  }

  const failed = pending[0];
  if (failed) {
    throw new CleanerError(
      mainRewriter(options),
      rewriteFailedMessage(mainRewriter(options), failed.current, lastNotes.get(failed.id) ?? []),
    );
  }
  return accepted;
}
