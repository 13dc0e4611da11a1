// The details found in one entry, and the placeholder each one gets: the same value gets
// the same placeholder everywhere in the entry.
import type { DetailKind } from "./kinds";
import { isPlaceholder, labelledBlank, personPlaceholder } from "./placeholders";
import { replaceTerms } from "./replaceTerms";

export interface FoundDetail {
  value: string;
  kind: DetailKind;
}

export interface Placeholders {
  /** Occurring value to its placeholder, in registry order. */
  map: Map<string, string>;
  /** Kind to the number of distinct placeholders it uses, kinds in order of first value. */
  counts: Record<string, number>;
}

const NUL = "\u0000";

function wordsOf(text: string): string[] {
  return text.split(/\s+/).filter((word) => word !== "");
}

export class DetailRegistry {
  private readonly details = new Map<string, DetailKind>();

  /** Adds a trimmed value; too short values, placeholders and values already present are ignored. */
  add(value: string, kind: DetailKind): void {
    const trimmed = value.trim();
    if (trimmed.length < 2 || isPlaceholder(trimmed) || this.details.has(trimmed)) return;
    this.details.set(trimmed, kind);
  }

  get size(): number {
    return this.details.size;
  }

  entries(): FoundDetail[] {
    return [...this.details].map(([value, kind]) => ({ value, kind }));
  }

  /**
   * The placeholders of the values that occur in `text`. A value found only inside a
   * longer found value does not occur on its own: values are blanked out longest first.
   */
  placeholders(text: string): Placeholders {
    const all = this.entries();
    const byLength = [...all].sort((a, b) => b.value.length - a.value.length);
    const occurring = new Set<string>();
    let working = text;
    for (const { value } of byLength) {
      const next = replaceTerms(working, new Map([[value, NUL]]));
      if (next !== working) occurring.add(value);
      working = next;
    }

    const byKind = new Map<DetailKind, string[]>();
    for (const { value, kind } of all) {
      if (!occurring.has(value)) continue;
      const values = byKind.get(kind);
      if (values) values.push(value);
      else byKind.set(kind, [value]);
    }

    const assigned = new Map<string, string>();
    const counts: Record<string, number> = {};
    for (const [kind, values] of byKind) {
      const used = kind === "name" ? assignNames(values, assigned) : assignBlanks(kind, values, assigned);
      counts[kind] = used;
    }
    // Back in registry order, so equal-length values are tried in the order they were found.
    const map = new Map<string, string>();
    for (const { value } of all) {
      const placeholder = assigned.get(value);
      if (placeholder !== undefined) map.set(value, placeholder);
    }
    return { map, counts };
  }
}

/** Names with most words first; a name that is a word of an already placed name shares its person. */
function assignNames(names: readonly string[], assigned: Map<string, string>): number {
  const ordered = [...names].sort((a, b) => wordsOf(b).length - wordsOf(a).length);
  const placed: { name: string; words: string[] }[] = [];
  const distinct = new Set<string>();
  let k = 0;
  for (const name of ordered) {
    const owner = placed.find((other) => other.name !== name && other.words.includes(name));
    const placeholder = owner ? (assigned.get(owner.name) as string) : personPlaceholder(k++);
    assigned.set(name, placeholder);
    placed.push({ name, words: wordsOf(name) });
    distinct.add(placeholder);
  }
  return distinct.size;
}

function assignBlanks(kind: DetailKind, values: readonly string[], assigned: Map<string, string>): number {
  values.forEach((value, index) => {
    assigned.set(value, values.length === 1 ? labelledBlank(kind) : labelledBlank(kind, index + 1));
  });
  return values.length;
}
