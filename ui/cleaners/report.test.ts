import { describe, expect, it } from "vitest";
import type { CleanReport } from "../shared/types";
import { activeCleaners, isCleanRecordCurrent } from "./catalogue";
import { cleaningProgressLine } from "./progress";
import { cleanReportSummary } from "./report";

const report = (extra: Partial<CleanReport>): CleanReport => ({
  cleaners: ["secrets"],
  replaced: {},
  terms: 0,
  rewritten: 0,
  changed: null,
  ...extra,
});

describe("cleanReportSummary", () => {
  it.each([
    [{ replaced: { name: 1 }, rewritten: 2 }, "1 detail hidden · 2 passages rewritten"],
    [{ replaced: { name: 2, password: 1 }, terms: 1, rewritten: 1 }, "3 details hidden · 1 company specific made generic · 1 passage rewritten"],
    [{ terms: 4, changed: 0.2349 }, "4 company specifics made generic · 23% of words changed"],
    [{ changed: 0 }, "0% of words changed"],
    [{ replaced: { name: 0 } }, "Nothing needed changing"],
  ])("%j reads %s", (fields, line) => {
    expect(cleanReportSummary(report(fields))).toBe(line);
  });
});

describe("cleaningProgressLine", () => {
  it.each([
    [{ cleaner: "secrets", done: 1, total: 5 }, "Hiding secrets · 2 of 5"],
    [{ cleaner: "personal", done: 5, total: 5 }, "Hiding personal details · 5 of 5"],
    [{ cleaner: "personal", done: 0, total: 1 }, "Hiding personal details"],
    [{ cleaner: "secrets", done: 0, total: 0 }, "Hiding secrets"],
  ] as const)("%j reads %s", (progress, line) => {
    expect(cleaningProgressLine(progress)).toBe(line);
  });
});

describe("active cleaners", () => {
  it("come in catalogue order, and a record is current only for the same set", () => {
    const active = activeCleaners(["reword", "personal", "nonsense", "secrets"]);
    expect(active).toEqual(["secrets", "personal", "reword"]);
    expect(isCleanRecordCurrent({ cleaners: ["reword", "secrets", "personal"] }, active)).toBe(true);
    expect(isCleanRecordCurrent({ cleaners: ["secrets", "personal"] }, active)).toBe(false);
    expect(isCleanRecordCurrent({ cleaners: ["secrets", "personal", "tone"] }, active)).toBe(false);
  });
});
