import { describe, expect, it } from "vitest";
import { block, cleanRecord, entry, part } from "../structuring/testing";
import { captureTitle, capturePlainText, partsOf, partTotals } from "./entryViews";

const original = [part([block("heading", ["Quarterly", "report"]), block("paragraph", ["Revenue grew for Acme."])])];
const cleaned = [part([block("heading", ["Quarterly report"]), block("paragraph", ["Revenue grew for [company]."])])];

describe("partsOf and capturePlainText", () => {
  const stale = "Quarterly report\n\nRevenue grew for Acme.";

  it("reads the cleaned version by default and the original on request", () => {
    const withRecord = entry(original, { cleaned: cleanRecord(cleaned), plainText: stale });
    expect(partsOf(withRecord)).toBe(cleaned);
    expect(partsOf(withRecord, "original")).toBe(original);
    // The stored plain text still holds the original; the cleaned text must not leak it.
    expect(capturePlainText(withRecord)).toBe("Quarterly report\n\nRevenue grew for [company].");
  });

  it("falls back to the original parts and stored plain text without a clean record", () => {
    const plain = entry(original, { plainText: stale });
    expect(partsOf(plain, "cleaned")).toBe(original);
    expect(capturePlainText(plain)).toBe(stale);
  });
});

describe("captureTitle", () => {
  it.each([
    ["the first heading, lines joined with spaces", entry(original), "Quarterly report"],
    ["the cleaned heading when cleaned", entry([part([block("heading", ["Acme plan"])])], {
      cleaned: cleanRecord([part([block("heading", ["[company] plan"])])]),
    }), "[company] plan"],
    ["a later part's heading when the first has none", entry([
      part([block("paragraph", ["intro"])]),
      part([block("heading", ["Second area"])]),
    ]), "Second area"],
    // Hyphens are not rejoined in titles: the heading lines are simply put side by side.
    ["no hyphen joining", entry([part([block("heading", ["Annual Over-", "view"])])]), "Annual Over- view"],
    ["the document's name when there is no heading", entry([part([block("paragraph", ["Body"])])], {
      sourceName: "notes.pdf", plainText: "Body",
    }), "notes.pdf"],
    ["the first non-empty line of the plain text", entry([], { plainText: "\n   \n  First words  \nmore" }), "First words"],
    ["the fixed title for nothing at all", entry([part([])], { plainText: "", sourceName: "" }), "Empty capture"],
  ])("uses %s", (_, captured, title) => {
    expect(captureTitle(captured)).toBe(title);
  });
});

describe("partTotals", () => {
  it("sums the parts' counts and joins their plain renderings like a copy", () => {
    const parts = [
      part([block("heading", ["One"]), block("list", ["- a b", "- c"], { ordered: true })]),
      part([]),
      part([block("paragraph", ["Two words"])]),
    ];
    expect(partTotals(parts)).toEqual({ words: 6, lines: 4, blocks: 3, plain: "One\n\n1. a b\n2. c\n\n\n\nTwo words" });
  });
});
