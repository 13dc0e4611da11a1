// The rewriting step: the model rewrites the passages under the active rewriting
// cleaners (company, tone, reword), group by group, each rewrite checked in code. Code,
// and headings and cells too short to rewrite, are left as they are.
import { countWords } from "../structuring/text";
import { groupPassages, isSendable, type LivePassage } from "./passages";
import { changedFraction, MIN_REWORD_WORDS, type RewriteOptions } from "./rewriteChecks";
import { mainRewriter, rewriteGroup } from "./rewriteGroup";
import type { CleaningRun, CleaningStep } from "./step";

const SHORT_LABEL_WORDS = 4;

/** The passages the step rewrites, by their current texts. */
export function rewritablePassages(passages: readonly LivePassage[]): LivePassage[] {
  return passages.filter((passage) => {
    if (passage.kind === "code" || !isSendable(passage)) return false;
    const label = passage.kind === "heading" || passage.kind === "cell";
    return !label || countWords(passage.current) >= SHORT_LABEL_WORDS;
  });
}

export function rewriteOptions(run: Pick<CleaningRun, "active" | "banned">): RewriteOptions {
  const company = run.active.includes("company");
  return {
    company,
    tone: run.active.includes("tone"),
    reword: run.active.includes("reword"),
    banned: company ? [...run.banned] : [],
  };
}

async function rewrite(run: CleaningRun): Promise<void> {
  const options = rewriteOptions(run);
  const { progress, model, report } = run;
  progress.setCleaner(mainRewriter(options));
  progress.report();
  const extra = {
    planned: (count: number) => progress.addTotal(count),
    answered: () => {
      progress.advance(1);
      progress.report();
    },
  };

  let words = 0;
  let changed = 0;
  for (const group of groupPassages(rewritablePassages(run.passages))) {
    const accepted = await rewriteGroup(group, options, model, extra);
    for (const passage of group) {
      const before = passage.current;
      const after = accepted.get(passage.id) ?? before;
      const count = countWords(before);
      if (options.reword && count >= MIN_REWORD_WORDS) {
        words += count;
        changed += count * changedFraction(before, after);
      }
      if (after !== before) report.rewritten += 1;
      passage.current = after;
    }
    progress.advance(1);
    progress.report();
  }
  if (options.reword && words > 0) report.changed = changed / words;
}

export const rewritingStep: CleaningStep = {
  cleaners: ["company", "tone", "reword"],
  estimate: (run) => groupPassages(rewritablePassages(run.passages)).length,
  apply: rewrite,
};
