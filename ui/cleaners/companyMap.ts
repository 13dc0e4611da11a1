// The company map: each found company detail (as written) to its generic replacement.
// Details that share a replacement but name different things are told apart, first
// words of names that the text also uses alone are added, and e-mail addresses and links
// that point to the company are masked.
import { findEmails } from "./emails";
import { foldCase } from "./locate";
import { letters } from "./placeholders";

/** Ordered: the first replacement found for a detail wins, and map order decides ties. */
export type CompanyMap = Map<string, string>;

const HAS_DIGIT = /\p{N}/u;
const LEADING_ARTICLE = /^(?:a|an|the|another|some)\s+/;

/**
 * Details with the same replacement that are not forms of one another get lettered
 * replacements: "Globex" and "Brightline", both "a large customer", become "large
 * customer A" and "large customer B"; "Northwind Traders" and "Northwind" share one.
 * Details holding a digit (figures, dates) keep their replacement.
 */
export function separateGenerics(map: CompanyMap): void {
  const groups = new Map<string, string[]>();
  for (const [detail, generic] of map) {
    if (HAS_DIGIT.test(detail)) continue;
    const key = foldCase(generic.trim());
    const group = groups.get(key);
    if (group) group.push(detail);
    else groups.set(key, [detail]);
  }
  for (const [key, details] of groups) {
    const clusters: string[][] = [];
    for (const detail of details) {
      const folded = foldCase(detail);
      const cluster = clusters.find((members) =>
        members.some((member) => {
          const other = foldCase(member);
          return other.includes(folded) || folded.includes(other);
        }),
      );
      if (cluster) cluster.push(detail);
      else clusters.push([detail]);
    }
    if (clusters.length < 2) continue;
    const base = key.replace(LEADING_ARTICLE, "");
    clusters.forEach((members, k) => {
      for (const detail of members) map.set(detail, `${base} ${letters(k % 26)}`);
    });
  }
}

const SHORT_WORD = /^\p{Lu}[\p{L}'\u2019-]{2,}$/u;
const ESCAPE = /[.*+?^${}()|[\]\\]/g;

function escapeRegExp(text: string): string {
  return text.replace(ESCAPE, "\\$&");
}

/**
 * For each multi-word name already in the map, its first word with the same replacement
 * when a passage uses that word on its own in mid-sentence ("we met Northwind" for
 * "Northwind Traders"). Only the entries present when it starts are looked at.
 */
export function addShortForms(map: CompanyMap, texts: readonly string[]): void {
  for (const [detail, generic] of [...map]) {
    const words = detail.split(/\s+/).filter((word) => word !== "");
    const first = words[0];
    if (first === undefined || words.length < 2 || HAS_DIGIT.test(detail)) continue;
    if (!SHORT_WORD.test(first) || map.has(first)) continue;
    // Mid-sentence: after a lower-case letter, digit, comma, semicolon or bracket and one
    // space; not followed by more of a word, nor by the name's own second word.
    const second = escapeRegExp(words[1]);
    const pattern = new RegExp(
      `(?<=[\\p{Ll}0-9,;)] )${escapeRegExp(first)}(?![\\p{L}'\\u2019-])(?! ${second})`,
      "u",
    );
    if (texts.some((text) => pattern.test(text))) map.set(first, generic);
  }
}

const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]/gu;

/** Lower case with only letters and digits left: "Northwind Traders" gives "northwindtraders". */
function reduce(text: string): string {
  return text.toLowerCase().replace(NOT_LETTER_OR_DIGIT, "");
}

// A web address: a plain or secure web scheme or "www.", up to whitespace or ")", not
// ending on closing punctuation.
const LINK = /(?:\bhttps?:\/\/|\bwww\.)[^\s)]*[^\s).,;:!?]/gi;

/**
 * E-mail addresses whose domain names the company, and then links whose text does,
 * become "[email]" and "[link]". A key counts in its reduced form of at least three
 * letters and digits, so "northwindtraders.com" points to "Northwind Traders".
 */
export function maskCompanyLinks(text: string, keys: Iterable<string>): string {
  const names = [...keys].map(reduce).filter((name) => name.length >= 3);
  if (names.length === 0) return text;
  const pointsToCompany = (value: string): boolean => {
    const reduced = reduce(value);
    return names.some((name) => reduced.includes(name));
  };

  let masked = "";
  let copied = 0;
  for (const { start, end } of findEmails(text)) {
    const domain = text.slice(text.indexOf("@", start) + 1, end);
    if (!pointsToCompany(domain)) continue;
    masked += text.slice(copied, start) + "[email]";
    copied = end;
  }
  masked += text.slice(copied);
  return masked.replace(LINK, (link) => (pointsToCompany(link) ? "[link]" : link));
}
