// The clean report of a run and its one-line summary.
import type { CleanerId, CleanReport } from "../shared/types";

export function emptyReport(cleaners: readonly CleanerId[]): CleanReport {
  return { cleaners: [...cleaners], replaced: {}, terms: 0, rewritten: 0, changed: null };
}

function counted(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** "1 detail hidden · 2 passages rewritten", or "Nothing needed changing". */
export function cleanReportSummary(report: CleanReport): string {
  const pieces: string[] = [];
  const hidden = Object.values(report.replaced).reduce((sum, n) => sum + n, 0);
  if (hidden > 0) pieces.push(counted(hidden, "detail hidden", "details hidden"));
  if (report.terms > 0) pieces.push(counted(report.terms, "company specific made generic", "company specifics made generic"));
  if (report.rewritten > 0) pieces.push(counted(report.rewritten, "passage rewritten", "passages rewritten"));
  if (report.changed !== null) pieces.push(`${Math.round(report.changed * 100)}% of words changed`);
  return pieces.length > 0 ? pieces.join(" · ") : "Nothing needed changing";
}
