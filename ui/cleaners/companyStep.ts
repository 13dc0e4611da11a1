// The company step: the details that would identify an organisation or give away its
// plans, found in two passes, made generic throughout the entry. The details found are
// banned from coming back when the rewriting step runs after it.
import { COMPANY_PASSES, findCompanyDetails } from "./companyFinder";
import { addShortForms, maskCompanyLinks, separateGenerics, type CompanyMap } from "./companyMap";
import { foldCase } from "./locate";
import { groupPassages, isSendable, type LivePassage } from "./passages";
import { keepCapital, replaceTerms } from "./replaceTerms";
import type { CleaningRun, CleaningStep } from "./step";

function finderGroups(passages: readonly LivePassage[]): LivePassage[][] {
  return groupPassages(passages.filter((passage) => passage.kind !== "code" && isSendable(passage)));
}

/** The trimmed, lower-cased texts of every table's first row. */
function tableHeaders(passages: readonly LivePassage[]): Set<string> {
  return new Set(
    passages
      .filter((passage) => passage.kind === "cell" && passage.at.row === 0)
      .map((passage) => foldCase(passage.current.trim())),
  );
}

/** Builds the company map of the passages' current texts: both passes, then the clean-up. */
async function buildCompanyMap(run: CleaningRun): Promise<CompanyMap> {
  const { progress, model } = run;
  const map: CompanyMap = new Map();
  const groups = finderGroups(run.passages);
  for (let pass = 0; pass < COMPANY_PASSES; pass++) {
    for (const group of groups) {
      for (const { text, generic } of await findCompanyDetails(group, model, pass)) {
        if (!map.has(text)) map.set(text, generic);
      }
      progress.advance(1);
      progress.report();
    }
  }
  // Table headers are labels of the table, never company details.
  const headers = tableHeaders(run.passages);
  for (const detail of [...map.keys()]) {
    if (headers.has(foldCase(detail.trim()))) map.delete(detail);
  }
  separateGenerics(map);
  addShortForms(
    map,
    run.passages.map((passage) => passage.current),
  );
  return map;
}

const DOUBLED_ARTICLE = /(?<!\p{L})(the|an?) (the|an?)(?= )/giu;

/**
 * "ship the the product": a replacement that brings its own article after the text's
 * article keeps one, the replacement's, written as the text's was. Only articles the
 * replacing doubled are joined.
 */
export function joinArticles(before: string, after: string): string {
  if (new RegExp(DOUBLED_ARTICLE.source, "iu").test(before)) return after;
  return after.replace(DOUBLED_ARTICLE, (_, first: string, second: string) =>
    /^\p{Lu}/u.test(first) ? second[0].toUpperCase() + second.slice(1) : second.toLowerCase(),
  );
}

async function makeGeneric(run: CleaningRun): Promise<void> {
  run.progress.setCleaner("company");
  run.progress.report();
  const map = await buildCompanyMap(run);
  const keys = [...map.keys()];
  for (const passage of run.passages) {
    const before = passage.current;
    // Addresses and links go first: a name inside one would otherwise be replaced word
    // by word and leave a broken address that no longer reads as one.
    const masked = maskCompanyLinks(before, keys);
    passage.current = keepCapital(before, joinArticles(before, replaceTerms(masked, map)));
  }
  run.banned = keys;
  run.report.terms = map.size;
}

export const companyStep: CleaningStep = {
  cleaners: ["company"],
  estimate: (run) => COMPANY_PASSES * finderGroups(run.passages).length,
  apply: makeGeneric,
};
