// The cleaners a user can choose, in the one order used for applying them, listing them
// and storing them.
import { CLEANER_IDS, type CleanerId, type CleanRecord } from "../shared/types";

export interface CleanerInfo {
  id: CleanerId;
  label: string;
  short: string;
  detail: string;
  /** What the progress line says while this cleaner is at work. */
  working: string;
  /** Whether the cleaner has the model rewrite passages rather than hide details in them. */
  rewrites: boolean;
}

export const CLEANERS: readonly CleanerInfo[] = [
  {
    id: "secrets",
    label: "Hide secrets",
    short: "Secrets",
    detail: "Passwords, API keys, tokens, private keys and connection strings become labelled blanks.",
    working: "Hiding secrets",
    rewrites: false,
  },
  {
    id: "personal",
    label: "Hide personal details",
    short: "Personal",
    detail:
      "Names, emails, phone numbers, addresses and ID numbers. The same person gets the same stand-in throughout.",
    working: "Hiding personal details",
    rewrites: false,
  },
  {
    id: "company",
    label: "Make it about any company",
    short: "Company",
    detail: "Names, customers, figures, dates and plans are swapped for generic ones. The story stays, the specifics go.",
    working: "Making it about any company",
    rewrites: true,
  },
  {
    id: "tone",
    label: "Sound less like AI",
    short: "Tone",
    detail: "Rewrites stock phrases, em dashes and the even rhythm that machine-written text tends to have.",
    working: "Making it sound less like AI",
    rewrites: true,
  },
  {
    id: "reword",
    label: "Reword",
    short: "Reword",
    detail: "Changes at least one word in ten in every passage, keeping the meaning, names, numbers and terms.",
    working: "Rewording",
    rewrites: true,
  },
];

export function cleanerInfo(id: CleanerId): CleanerInfo {
  const info = CLEANERS.find((cleaner) => cleaner.id === id);
  if (!info) throw new Error(`Unknown cleaner: ${String(id)}`);
  return info;
}

/** The chosen cleaners in catalogue order, whatever order they were chosen in; unknown ids are left out. */
export function activeCleaners(chosen: readonly string[]): CleanerId[] {
  return CLEANER_IDS.filter((id) => chosen.includes(id));
}

/** Whether a stored clean record was made with exactly the active cleaners. */
export function isCleanRecordCurrent(record: Pick<CleanRecord, "cleaners">, active: readonly CleanerId[]): boolean {
  return record.cleaners.length === active.length && active.every((id) => record.cleaners.includes(id));
}
