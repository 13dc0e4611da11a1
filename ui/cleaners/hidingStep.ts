// The hiding step: secrets and personal details found by pattern detectors and by the
// model finders, then replaced by placeholders, the same value by the same placeholder
// across the whole entry.
import { confirmDates } from "./confirmDates";
import { findDetails } from "./findDetails";
import { activeFinders } from "./finders";
import { DATE_OF_BIRTH, type DetailKind } from "./kinds";
import { groupPassages, isSendable } from "./passages";
import { detectPersonal, PERSONAL_DETECTORS } from "./personalDetectors";
import { detectValues } from "./spans";
import { DetailRegistry } from "./registry";
import { keepCapital, replaceTerms } from "./replaceTerms";
import { detectSecrets } from "./secretDetectors";
import type { CleaningRun, CleaningStep } from "./step";

/**
 * The kind a pattern detector gives a value the model found, when one detection covers
 * all of it: a number that passes the card check is a card number whatever the model
 * called it.
 */
// Only detectors with a check a look-alike fails; a phone pattern also matches many ID numbers.
const CHECKED_DETECTORS = PERSONAL_DETECTORS.filter((detector) => ["email", "card number", "IBAN"].includes(detector.name));

function detectedKind(value: string): DetailKind | null {
  const trimmed = value.trim();
  for (const detected of detectValues(trimmed, CHECKED_DETECTORS)) {
    if (detected.value === trimmed) return detected.kind;
  }
  return null;
}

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
      for (const item of items) registry.add(item.text, detectedKind(item.text) ?? item.kind);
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
