import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dayLabel, groupByDay, timeLabel } from "./timeLabels";

// A zone with clock changes, so that the 23- and 25-hour days are real.
const zoneBefore = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Berlin";
});
afterAll(() => {
  process.env.TZ = zoneBefore;
});

describe("timeLabel", () => {
  it("gives the local time with a numeric hour and two-digit minutes", () => {
    // 07:05 UTC is 09:05 in Berlin in summer.
    expect(timeLabel("2025-07-01T07:05:00.000Z", "en-GB")).toBe("9:05");
    expect(timeLabel("2025-07-01T07:05:00.000Z", "en-US")).toMatch(/^9:05\sAM$/);
  });
});

describe("dayLabel", () => {
  const at = (text: string) => new Date(text).getTime();

  it.each([
    ["the same day, earlier", "2025-06-18T00:10:00+02:00", "2025-06-18T23:50:00+02:00", "Today"],
    ["a time after now", "2025-06-19T08:00:00+02:00", "2025-06-18T08:00:00+02:00", "Today"],
    ["just before the local midnight", "2025-06-17T23:59:00+02:00", "2025-06-18T00:01:00+02:00", "Yesterday"],
    ["across the 23-hour day of spring", "2025-03-30T12:00:00+02:00", "2025-03-31T00:30:00+02:00", "Yesterday"],
    ["across the 25-hour day of autumn", "2025-10-25T23:30:00+02:00", "2025-10-27T00:30:00+01:00", "Saturday"],
    ["two days back", "2025-06-16T10:00:00+02:00", "2025-06-18T10:00:00+02:00", "Monday"],
    ["six days back", "2025-06-12T10:00:00+02:00", "2025-06-18T10:00:00+02:00", "Thursday"],
    ["seven days back, same year", "2025-06-11T10:00:00+02:00", "2025-06-18T10:00:00+02:00", "11 June"],
    ["another year", "2024-12-30T10:00:00+01:00", "2025-01-08T10:00:00+01:00", "30 December 2024"],
  ])("%s", (_, time, now, expected) => {
    expect(dayLabel(time, at(now), "en-GB")).toBe(expected);
  });
});

describe("groupByDay", () => {
  const entry = (id: number, local: string) => ({ id, createdAt: new Date(local).toISOString() });
  const grouped = (entries: { id: number; createdAt: string }[], now: string) =>
    groupByDay(entries, new Date(now).getTime(), "en-GB").map((group) => [group.label, group.entries.map((e) => e.id)]);

  it("splits at local midnight, not at UTC midnight", () => {
    // 00:30 in Berlin is still the day before in UTC; 23:59 belongs to yesterday.
    const list = [
      entry(4, "2025-06-18T00:30:00+02:00"),
      entry(3, "2025-06-18T00:00:00+02:00"),
      entry(2, "2025-06-17T23:59:00+02:00"),
      entry(1, "2025-06-17T00:00:00+02:00"),
    ];
    expect(grouped(list, "2025-06-18T09:00:00+02:00")).toEqual([
      ["Today", [4, 3]],
      ["Yesterday", [2, 1]],
    ]);
  });

  it("counts the days of a clock change as one day each", () => {
    // Spring: 30 March 2025 has 23 hours in Berlin; autumn: 26 October has 25.
    const spring = [
      entry(3, "2025-03-31T00:10:00+02:00"),
      entry(2, "2025-03-30T23:50:00+02:00"),
      entry(1, "2025-03-30T01:50:00+01:00"),
    ];
    expect(grouped(spring, "2025-04-01T00:20:00+02:00")).toEqual([
      ["Yesterday", [3]],
      ["Sunday", [2, 1]],
    ]);
    const autumn = [
      entry(3, "2025-10-27T00:05:00+01:00"),
      entry(2, "2025-10-26T23:55:00+01:00"),
      entry(1, "2025-10-26T00:05:00+02:00"),
    ];
    expect(grouped(autumn, "2025-10-27T23:00:00+01:00")).toEqual([
      ["Today", [3]],
      ["Yesterday", [2, 1]],
    ]);
  });

  it("starts a new group whenever the label changes, and labels old entries by date", () => {
    // A group holds consecutive entries only: a label met again after another starts anew.
    const list = [
      entry(5, "2025-06-18T08:00:00+02:00"),
      entry(4, "2025-06-17T08:00:00+02:00"),
      entry(3, "2025-06-18T07:00:00+02:00"),
      entry(2, "2025-06-12T08:00:00+02:00"),
      entry(1, "2024-12-31T23:59:00+01:00"),
    ];
    expect(grouped(list, "2025-06-18T09:00:00+02:00")).toEqual([
      ["Today", [5]],
      ["Yesterday", [4]],
      ["Today", [3]],
      ["Thursday", [2]],
      ["31 December 2024", [1]],
    ]);
    expect(groupByDay([], Date.now())).toEqual([]);
  });
});
