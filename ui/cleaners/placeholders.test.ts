import { describe, expect, it } from "vitest";
import { locateInPassages } from "./locate";
import { letters } from "./placeholders";
import { DetailRegistry } from "./registry";
import { keepCapital, replaceTerms } from "./replaceTerms";

describe("placeholders of found details", () => {
  it("gives a surname the person of the full name it belongs to", () => {
    const registry = new DetailRegistry();
    for (const name of ["Tom Reed", "Ana", "Reed"]) registry.add(name, "name");
    const text = "Ask Tom Reed or Ana at Globex about the Paris office.\nReed said the board agreed.";
    const { map, counts } = registry.placeholders(text);
    expect(Object.fromEntries(map)).toEqual({ "Tom Reed": "Person A", Ana: "Person B", Reed: "Person A" });
    expect(counts).toEqual({ name: 2 });
    expect(replaceTerms(text, map)).toBe(
      "Ask Person A or Person B at Globex about the Paris office.\nPerson A said the board agreed.",
    );
  });

  it("numbers several values of a kind in the order found, leaves out what does not occur on its own", () => {
    const registry = new DetailRegistry();
    registry.add(" pw-one ", "password");
    registry.add("pw-two", "password");
    registry.add("pw-one", "token"); // already present: the first kind wins
    registry.add("gone", "token");
    registry.add("[password]", "password"); // a placeholder is never a value
    registry.add("x", "password"); // too short
    registry.add("Reed", "name"); // only ever inside a longer value below
    registry.add("Tom Reed, 5 Kings Way", "address");
    const text = "pw-two then pw-one, again pw-one; Tom Reed, 5 Kings Way";
    const { map, counts } = registry.placeholders(text);
    expect(Object.fromEntries(map)).toEqual({
      "pw-one": "[password 1]",
      "pw-two": "[password 2]",
      "Tom Reed, 5 Kings Way": "[address]",
    });
    expect(counts).toEqual({ password: 2, address: 1 });
  });

  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [701, "ZZ"],
  ])("letters(%i) is %s", (k, expected) => {
    expect(letters(k)).toBe(expected);
  });
});

describe("replaceTerms", () => {
  const map = (entries: Record<string, string>): Map<string, string> => new Map(Object.entries(entries));

  it.each<{ what: string; text: string; terms: Record<string, string>; expected: string }>([
    {
      what: "longest value first, in one pass (a replacement is never searched again)",
      text: "Tom Reed met Reed",
      terms: { Reed: "Tom", "Tom Reed": "Person A" },
      expected: "Person A met Tom",
    },
    {
      what: "case-sensitive",
      text: "reed and Reed",
      terms: { Reed: "Person A" },
      expected: "reed and Person A",
    },
    {
      what: "not inside a word of any script, or next to an underscore",
      text: "Anaïs, Ana_b, Анна Ana. 9Ana",
      terms: { Ana: "Person B" },
      expected: "Anaïs, Ana_b, Анна Person B. 9Ana",
    },
    {
      what: "word edges hold in every script, also where words are not spaced",
      text: "Анна и Аннушка; 山田さん",
      terms: { Анна: "Person A", 山田: "Person B" },
      expected: "Person A и Аннушка; 山田さん",
    },
    {
      what: "a value edged by punctuation needs no boundary there",
      text: "key=(secret)x",
      terms: { "(secret)": "[password]" },
      expected: "key=[password]x",
    },
    {
      what: "existing placeholders are skipped whole, and not matched into",
      text: "[password] he said Person A, pass",
      terms: { password: "[secret]", "said Person": "X", A: "Y", pass: "[password]" },
      expected: "[password] he said Person A, [password]",
    },
    {
      what: "an empty map leaves the text",
      text: "anything",
      terms: {},
      expected: "anything",
    },
  ])("$what", ({ text, terms, expected }) => {
    expect(replaceTerms(text, map(terms))).toBe(expected);
  });

  it("keeps a capital at the start when a replacement begins lower case", () => {
    expect(keepCapital("Globex won", "a large customer won")).toBe("A large customer won");
    expect(keepCapital("globex won", "a large customer won")).toBe("a large customer won");
  });
});

describe("locating a found text", () => {
  const group = [{ current: "Call [phone] or Person A." }, { current: "İstanbul office: ANA REED" }];

  it.each([
    { found: " ana reed ", located: "ANA REED" },
    // Positions survive characters whose lower case is longer.
    { found: "office: ana", located: "office: ANA" },
    // Placeholders never match, whole or in part, and neither does the masking character.
    { found: "[phone]", located: null },
    { found: "person a", located: null },
    { found: "phone] or", located: null },
    { found: "\u0000\u0000", located: null },
    { found: "  ", located: null },
  ])("$found", ({ found, located }) => {
    expect(locateInPassages(found, group)).toBe(located);
  });
});
