// How a capture's time reads in lists and headings, in the user's locale and time zone.

type TimeInput = string | number | Date;

const DAY_MS = 86_400_000;

function toDate(time: TimeInput): Date {
  return time instanceof Date ? time : new Date(time);
}

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/** The local time of day, numeric hour and two-digit minutes: "14:05" or "2:05 PM". */
export function timeLabel(time: TimeInput, locale?: string): string {
  return toDate(time).toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit" });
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
  if (days < 7) return date.toLocaleDateString(locale, { weekday: "long" });
  const sameYear = date.getFullYear() === today.getFullYear();
  return date.toLocaleDateString(locale, sameYear ? { day: "numeric", month: "long" } : { day: "numeric", month: "long", year: "numeric" });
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
