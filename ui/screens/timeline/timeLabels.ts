// How a capture's time reads in lists and headings, in the user's locale and time zone.

type TimeInput = string | number | Date;

const DAY_MS = 86_400_000;

function toDate(time: TimeInput): Date {
  return time instanceof Date ? time : new Date(time);
}

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

// Making a formatter is far dearer than using one, and a list labels hundreds of times. A
// formatter keeps the time zone it was made in, so a move to another zone (seen as another
// offset from UTC now) makes new ones.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale ?? ""}|${new Date().getTimezoneOffset()}|${JSON.stringify(options)}`;
  let found = formatters.get(key);
  if (!found) {
    found = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, found);
  }
  return found;
}

/** The local time of day, numeric hour and two-digit minutes: "14:05" or "2:05 PM". */
export function timeLabel(time: TimeInput, locale?: string): string {
  return formatter(locale, { hour: "numeric", minute: "2-digit" }).format(toDate(time));
}

/**
 * "Today", "Yesterday", the weekday for the five days before that, and the date beyond
 * (the year only when it is not this year's). Days are counted between local midnights
 * and rounded, so the 23- and 25-hour days of a clock change count as one.
 */
export function dayLabel(time: TimeInput, now: TimeInput = Date.now(), locale?: string): string {
  const date = toDate(time);
  const today = toDate(now);
  const days = Math.round((localMidnight(today) - localMidnight(date)) / DAY_MS);
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days < 7) return formatter(locale, { weekday: "long" }).format(date);
  const sameYear = date.getFullYear() === today.getFullYear();
  return formatter(locale, sameYear ? { day: "numeric", month: "long" } : { day: "numeric", month: "long", year: "numeric" }).format(date);
}

export interface DayGroup<T> {
  /** The day label every entry of the group shares. */
  label: string;
  entries: T[];
}

/**
 * Consecutive entries of a newest-first list under their day labels: an entry joins the
 * last group when it has that group's label, and starts a new group otherwise.
 */
export function groupByDay<T extends { createdAt: string }>(
  entries: readonly T[],
  now: TimeInput = Date.now(),
  locale?: string,
): DayGroup<T>[] {
  const groups: DayGroup<T>[] = [];
  const today = toDate(now);
  for (const entry of entries) {
    const label = dayLabel(entry.createdAt, today, locale);
    const last = groups[groups.length - 1];
    if (last && last.label === label) last.entries.push(entry);
    else groups.push({ label, entries: [entry] });
  }
  return groups;
}
