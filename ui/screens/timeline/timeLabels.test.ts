import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dayLabel, timeLabel } from "./timeLabels";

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
