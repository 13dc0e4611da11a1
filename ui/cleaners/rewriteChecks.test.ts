import { describe, expect, it } from "vitest";
import type { PassageKind } from "./passages";
import {
  changedFraction,
  checkRewrite,
  echoesInstructions,
  protectedTerms,
  removeDashes,
  restorePlaceholders,
  swapCandidates,
  type RewriteOptions,
} from "./rewriteChecks";

const NONE: RewriteOptions = { company: false, tone: false, reword: false, banned: [] };
const TONE = { ...NONE, tone: true };
const REWORD = { ...NONE, reword: true };
const COMPANY = { ...NONE, company: true, banned: ["Northwind Traders", "Globex"] };

const EIGHT = "The team moved the launch to the spring.";

describe("checkRewrite", () => {
  it.each<[what: string, original: string, rewrite: string, kind: PassageKind, options: RewriteOptions, notes: string[]]>([
    ["an empty rewrite", "Keep this text.", "  ", "paragraph", NONE, ["It came back empty. Rewrite the whole passage."]],
    ["a faithful rewrite", "We shipped the fix on Monday after review.", "We shipped the fix on Monday, after a review.", "paragraph", NONE, []],
    [
      "a rewrite under half the length",
      "We shipped the fix on Monday after a long review.",
      "Fix shipped Monday, done.",
      "paragraph",
      NONE,
      ["It has 4 words but the original has 10. Keep about the same length and every point."],
    ],
    [
      "a rewrite far over the length",
      "The fix went out after the review.",
      "The fix finally went out to every single customer after the very long and careful review.",
      "paragraph",
      NONE,
      ["It has 16 words but the original has 7. Keep about the same length and every point."],
    ],
    ["a 4-word heading into 8 words", "Plans for next year", "Our plans and hopes for the next year", "heading", NONE, []],
    [
      "a 4-word heading into 9 words",
      "Plans for next year",
      "Our plans and our hopes for the next year",
      "heading",
      NONE,
      ["It turned a 4-word heading into 9 words. Keep it short."],
    ],
    [
      "a 2-word cell into 7 words",
      "Monthly total",
      "The total amount for each single month",
      "cell",
      NONE,
      ["It turned a 2-word label into 7 words. Keep it short."],
    ],
    [
      "a number spelt out",
      "We expect 42 orders by the end of June.",
      "We expect forty-two orders by the end of June.",
      "paragraph",
      NONE,
      ['It dropped or changed "42". Keep it exactly as written.'],
    ],
    ["a number made generic under company", "We expect 42 orders by the end of June.", "We expect a few dozen orders by the end of June.", "paragraph", COMPANY, []],
    [
      "names, links, acronyms and identifiers changed",
      "Ask the team and Dana Wu about build_v2 on https://ci.example.org/runs. before the QA run.",
      "Ask the team and Dana about build v2 on ci.example.org before the qa run.",
      "paragraph",
      NONE,
      [
        'It dropped or changed "https://ci.example.org/runs". Keep it exactly as written.',
        'It dropped or changed "QA". Keep it exactly as written.',
        'It dropped or changed "build_v2". Keep it exactly as written.',
        'It dropped or changed "Dana Wu". Keep it exactly as written.',
      ],
    ],
    [
      "a placeholder dropped",
      "Send it to Person A and [email] tomorrow morning.",
      "Send it to them and [email] tomorrow morning.",
      "paragraph",
      COMPANY,
      ['It dropped or changed "Person A". Keep it exactly as written.'],
    ],
    [
      "a doubled word the original does not have",
      "A company signed a large customer as its largest customer.",
      "A company signed a large customer as its its largest customer.",
      "paragraph",
      COMPANY,
      ['It repeats "its its". Write each word once.'],
    ],
    ["a doubled word the original has too", "We had had enough of it by noon.", "By noon we had had enough of it.", "paragraph", TONE, []],
    ["a blank whose label the text still says", "Reset the password to [password] today.", "Reset the password today, please.", "paragraph", COMPANY, []],
    [
      "a stock phrase",
      "Also, the tool is quick to learn.",
      "Moreover, the tool is quick to learn.",
      "paragraph",
      TONE,
      ['It uses "moreover", which sounds machine-written. Say it in plain words.'],
    ],
    [
      "a stock phrase the original had",
      "We leverage the cache to be fast.",
      "We leverage our cache to stay fast.",
      "paragraph",
      TONE,
      ['It still uses "leverage", which sounds machine-written. Say it in plain words.'],
    ],
    [
      "an unchanged 6-word passage with a stock phrase under tone",
      "Moreover, fix this now or never bother me.",
      "Moreover fix this now, or never bother me!",
      "paragraph",
      TONE,
      [
        "It came back unchanged. Rewrite it as a person would write it.",
        'It still uses "moreover", which sounds machine-written. Say it in plain words.',
      ],
    ],
    // Nothing in it sounds machine-written: it may come back as the person wrote it.
    ["an unchanged 6-word passage without a stock phrase under tone", "Fix this now or never bother me.", "Fix this now, or never bother me!", "paragraph", TONE, []],
    ["an unchanged 5-word label under tone", "Fix this now, nobody cares.", "Fix this now, nobody cares.", "paragraph", TONE, []],
    ["a stock phrase inside a longer word", "We use the cache.", "We use the cachedelve.", "paragraph", TONE, []],
    ["an unchanged 7-word passage under reword", "The team moved the launch to spring.", "The team moved the launch to spring.", "paragraph", REWORD, []],
    [
      "an unchanged 8-word passage under reword",
      EIGHT,
      EIGHT,
      "paragraph",
      REWORD,
      ['Only 0% of the words changed. Replace or reorder at least 2 words, choosing from: "team", "moved", "launch", "spring", "the", "to".'],
    ],
    ["one word in eight changed", EIGHT, "The team moved the release to the spring.", "paragraph", REWORD, []],
    [
      "a company detail back in other letter case",
      "The company will sign a large customer soon.",
      "The firm will sign GLOBEX soon, as planned now.",
      "paragraph",
      COMPANY,
      ['It still says "Globex". Use a generic description instead.'],
    ],
  ])("%s", (_, original, rewrite, kind, options, notes) => {
    expect(checkRewrite(original, rewrite, kind, options)).toEqual(notes);
  });

  it.each([
    ["its system text", "You are a careful editor. You rewrite passages exactly as instructed and answer with JSON only.", true],
    ["a note it was shown", "The model's answer was not valid JSON: Unterminated string in JSON at position 426", true],
    ["a rewrite of the passage", "The launch moves to the spring, so the team will need the budget earlier.", false],
    ["words the passage shares with the instructions", "Keep the meaning and every fact of the launch plan here.", false],
  ])("refuses an answer that repeats %s", (_, rewrite, refused) => {
    const original = "Keep the meaning and every fact of the launch plan here, as the team moves the launch to spring.";
    const told =
      "You are a careful editor. You rewrite passages exactly as instructed and answer with JSON only.\n" +
      "Rewrite each passage below.\nKeep the meaning and every fact of the launch plan.\n" +
      "The model's answer was not valid JSON: Unterminated string in JSON at position 426";
    expect(echoesInstructions(original, rewrite, told)).toBe(refused);
  });
});

describe("rewriting helpers", () => {
  it("collects protected terms in order, without repeats", () => {
    const text =
      "Ask Dana Wu, then Sales Ops, at https://x.io/a. or ops@x.io about `npm ci`, 3.5% of 1,200 and API keys in build_2 and v2; I'm sure. Person B saw [token 2]. 42 and 42.";
    expect(protectedTerms(text, "paragraph", true)).toEqual([
      "Person B",
      "[token 2]",
      "https://x.io/a",
      "ops@x.io",
      "`npm ci`",
      "3.5%",
      "1,200",
      "2",
      "42",
      "API",
      "build_2",
      "Dana Wu",
      "Sales Ops",
    ]);
    expect(protectedTerms(text, "heading", true)).not.toContain("Sales Ops");
    expect(protectedTerms(text, "paragraph", false)).toEqual(["Person B", "[token 2]"]);
  });

  it.each([
    ["pages 1–3 and 4 — 6", "pages 1-3 and 4-6"],
    ["fast—really fast", "fast, really fast"],
    ["— Then it ended —.", "Then it ended."],
    ["one – two  ,three", "one, two ,three"],
  ])("removes dashes from %j", (text, want) => {
    expect(removeDashes(text)).toBe(want);
  });

  it.each([
    ["Person A met [API key 2].", "person a met [api KEY 2].", "Person A met [API key 2]."],
    ["Person A said so.", "a person about Person A's plan", "A person about Person A's plan"],
    ["Person A said so.", "the person about it", "The person about it"],
  ])("puts placeholders of %j back", (original, rewrite, want) => {
    expect(restorePlaceholders(original, rewrite)).toBe(want);
  });

  it("measures the changed share of words and picks swap candidates", () => {
    expect(changedFraction("A b, c d", "a c d e")).toBe(0.25);
    expect(changedFraction("...", "anything")).toBe(0);
    expect(changedFraction("one two", "")).toBe(1);
    const text = "The Falcon launch moved to 12 March, said the CFO.";
    // "Falcon" follows a lower-case letter, so it reads as a name.
    expect(swapCandidates(text, "paragraph", true)).toEqual(["launch", "moved", "said", "the", "to"]);
    expect(swapCandidates(text, "paragraph", false)).toEqual(["falcon", "launch", "moved", "march", "said", "the", "to", "cfo"]);
  });
});
