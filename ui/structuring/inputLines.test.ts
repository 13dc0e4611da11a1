import { describe, expect, it } from "vitest";
import { toInputLines } from "./inputLines";

describe("toInputLines", () => {
  it("numbers recognised lines in reading order", () => {
    const box = { x: 0.1, y: 0.2, w: 0.3, h: 0.04 };
    expect(toInputLines([{ text: "a", box, confidence: null }, { text: "b", box, confidence: 0.5 }])).toEqual([
      { id: 0, text: "a", box, confidence: null },
      { id: 1, text: "b", box, confidence: 0.5 },
    ]);
  });
});
