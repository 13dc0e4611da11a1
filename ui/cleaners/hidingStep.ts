// The hiding step: secrets and personal details found by pattern detectors and by the
// model finders, then replaced by placeholders, the same value by the same placeholder
// across the whole entry.
import { confirmDates } from "./confirmDates";
import { findDetails } from "./findDetails";
import { activeFinders } from "./finders";
import { DATE_OF_BIRTH } from "./kinds";
import { groupPassages, isSendable } from "./passages";
import { detectPersonal } from "./personalDetectors";
import { DetailRegistry } from "./registry";
import { keepCapital, replaceTerms } from "./replaceTerms";
import { detectSecrets } from "./secretDetectors";
import type { CleaningRun, CleaningStep } from "./step";

function sendableGroups(run: CleaningRun) {
  return groupPassages(run.passages.filter(isSendable));
}

async function hide(run: CleaningRun): Promise<void> {
  const secrets = run.active.includes("secrets");
  const personal = run.active.includes("personal");
  const { progress, model } = run;
  progress.setCleaner(secrets ? "secrets" : "personal");
  progress.report();

  // Patterns first: every passage, code and passages without letters included.
  const registry = new DetailRegistry();
  for (const passage of run.passages) {
    if (secrets) for (const { value, kind } of detectSecrets(passage.current)) registry.add(value, kind);
    if (personal) for (const { value, kind } of detectPersonal(passage.current)) registry.add(value, kind);
  }

  const groups = sendableGroups(run);
  for (const finder of activeFinders(run.active)) {
    progress.setCleaner(finder.cleaner);
    for (const group of groups) {
      let items = await findDetails(group, finder, model);
      const dates = items.filter((item) => item.kind === DATE_OF_BIRTH);
      if (dates.length > 0) {
        progress.addTotal(1);
        const confirmed = await confirmDates(group, dates, model);
        progress.advance(1);
        items = items.filter((item) => item.kind !== DATE_OF_BIRTH || confirmed.has(item.text));
      }
      for (const item of items) registry.add(item.text, item.kind);
      progress.advance(1);
      progress.report();
    }
  }

  const { map, counts } = registry.placeholders(run.passages.map((passage) => passage.current).join("\n"));
  for (const passage of run.passages) {
    const before = passage.current;
    passage.current = keepCapital(before, replaceTerms(before, map));
  }
  run.report.replaced = counts;
}

export const hidingStep: CleaningStep = {
  cleaners: ["secrets", "personal"],
  estimate: (run) => activeFinders(run.active).length * sendableGroups(run).length,
  apply: hide,
};
