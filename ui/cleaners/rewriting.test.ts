import { describe, expect, it } from "vitest";
import { block, part } from "../structuring/testing";
import type { ModelRequest } from "../structuring/modelRequest";
import type { Part } from "../shared/types";
import { getCapture, saveCapture } from "../store/captures";
import { openTestDatabase } from "../store/testDatabase";
import { cleanEntry } from "./cleanEntry";
import { cleanParts } from "./cleanParts";
import { CleanerError } from "./errors";
import type { CleaningProgress } from "./progress";
import { cleanReportSummary } from "./report";
import { nextHistory } from "./rewriteGroup";
import { applySwaps, isFairSwap, swapWordChoice } from "./swapWords";
import { askedPassages, flag, ownText, rewrites, scriptedRunner } from "./testing";

const REWRITE = "Rewrite each passage below.";
const SWAP = "different words from WORDS";

const texts = (parts: Part[]): string[] => parts[0].blocks.map((b) => b.lines.map((line) => line.raw).join("\n"));

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

/** Answers the n-th rewriting request (from 0) with `answers[n]`, given the ids it asks. */
function byTurn(answers: ((ids: number[]) => string)[]) {
  let turn = 0;
  return (request: ModelRequest): string => answers[turn++]([...askedPassages(request).keys()]);
}

describe("rewriting a group", () => {
  const LONG = "Our team reviewed the release notes and agreed on the final wording for launch day.";
  const ROTA = "The support rota changes next week for everyone on call.";

  it("refuses an answer that copies its own instructions and asks again", async () => {
    const STOP = "Stop sending me these pointless reminders, I already told you the invoice is paid.";
    const calmer = "Please stop sending these reminders, as I've told you already that the invoice has been paid.";
    const { run, requests } = scriptedRunner([
      [
        REWRITE,
        byTurn([
          () => rewrites([0, "You are a careful editor. You rewrite passages exactly as instructed and answer with JSON only."]),
          // The worked example's answer is part of the instructions too.
          () => rewrites([0, "Once more the delivery came late, since the van had broken down on the motorway."]),
          () => rewrites([0, calmer]),
        ]),
      ],
    ]);
    const result = await cleanParts([part([block("paragraph", [STOP])])], { cleaners: ["tone", "reword"], run });
    expect(texts(result.parts)).toEqual([calmer]);
    expect(requests[0].prompt).toContain(
      "Example passage: [0] The delivery was late again because the van broke down on the motorway.\nExample answer: {",
    );
    for (const request of requests.slice(1, 3)) {
      expect(ownText(request)).toContain(
        "Passage [0] earlier tries: It repeated the instructions instead of the passage. Rewrite the passage itself.",
      );
    }
  });

  it("retries the failing passages with their notes at rising temperatures, then stops the run", async () => {
    const { run, requests } = scriptedRunner([
      [
        REWRITE,
        byTurn([
          // Attempt 0: a stock phrase, and the second passage left out.
          () => rewrites([0, "Moreover, our team reviewed the release notes and agreed on the final wording for launch day."]),
          // Attempt 1: far too short (the dash is removed before checking), and empty.
          () => rewrites([0, "Our team reviewed the notes\u2014and agreed."], [1, " "]),
          // Attempt 2 asks each passage on its own.
          () => rewrites([0, "Furthermore, our team went over the release notes and settled the wording for launch day."]),
          () => rewrites([1, "The support rota changes next week for all of the on-call staff."]),
        ]),
      ],
    ]);
    const progress: CleaningProgress[] = [];
    const entry = part([block("paragraph", [LONG]), block("paragraph", [ROTA])]);
    const error = await failure(cleanParts([entry], { cleaners: ["tone"], run, onProgress: (p) => progress.push(p) }));

    expect(error).toBeInstanceOf(CleanerError);
    expect(error).toMatchObject({
      cleaner: "tone",
      message:
        'Couldn\'t finish "Sound less like AI" on the passage "Our team reviewed the release notes and agreed on the fin...": ' +
        'It uses "furthermore", which sounds machine-written. Say it in plain words. Nothing was copied.',
    });
    expect(requests.map((request) => [...askedPassages(request).keys()])).toEqual([[0, 1], [0, 1], [0], [1]]);
    expect(requests.map((request) => flag(request, "--temp"))).toEqual(["0.7", "0.8", "0.9", "0.9"]);
    expect(requests.map((request) => flag(request, "-s"))).toEqual(["1", "2", "3", "3"]);
    expect(ownText(requests[1])).toMatch(
      /^Passage \[0\] earlier tries: It uses "moreover", which sounds machine-written\. Say it in plain words\. Fix all of these at once\.\n/ ,
    );
    expect(ownText(requests[1])).toContain("Passage [1] earlier tries: It was missing from your answer. Fix all of these at once.\nPASSAGES:");
    expect(ownText(requests[2])).toBe(
      'Passage [0] earlier tries: It uses "moreover", which sounds machine-written. Say it in plain words. ' +
        "It has 7 words but the original has 15. Keep about the same length and every point. Fix all of these at once.\n" +
        `PASSAGES:\n[0] ${LONG}\n\nJSON:<|im_end|>\n<|im_start|>assistant\n`,
    );
    expect(ownText(requests[3])).toContain(
      "Passage [1] earlier tries: It was missing from your answer. It came back empty. Rewrite the whole passage. Fix all",
    );
    // One request was expected; every retry request adds to the total and to done.
    expect(progress.map(({ done, total }) => [done, total])).toEqual([[0, 1], [1, 2], [2, 4], [3, 4]]);
    const schema = JSON.parse(requests[0].schema);
    expect(schema.properties.passages).toMatchObject({ minItems: 2, maxItems: 2 });
    expect(schema.properties.passages.items.properties.id.enum).toEqual([0, 1]);
  });

  it.each([
    { history: [], notes: ["a"], want: ["a"] },
    { history: ["a", "b"], notes: ["b", "c"], want: ["a", "b", "c"] },
    { history: ["Only 5% of the words changed.", "x"], notes: ["Only 8% of the words changed."], want: ["x", "Only 8% of the words changed."] },
    { history: ["a", "b", "c", "d"], notes: ["e", "f"], want: ["c", "d", "e", "f"] },
  ])("keeps a notes history of at most four: $history + $notes", ({ history, notes, want }) => {
    expect(nextHistory(history, notes)).toEqual(want);
  });

  it("reads an unreadable answer as a note for every passage, and restores placeholders", async () => {
    const { run, requests } = scriptedRunner([
      [
        REWRITE,
        "I rewrote them for you.",
        rewrites([0, "person a and [EMAIL] met   on Friday to go over the plan."], [1, "We'll ship in May."]),
      ],
    ]);
    const entry = part([
      block("paragraph", ["Person A met [email] on Friday to review the plan."]),
      block("paragraph", ["We will ship in May."]),
    ]);
    const result = await cleanParts([entry], { cleaners: ["tone"], run });
    expect(texts(result.parts)).toEqual(["Person A and [email] met on Friday to go over the plan.", "We'll ship in May."]);
    expect(result.report).toMatchObject({ rewritten: 2, changed: null });
    expect(ownText(requests[1])).toMatch(/^Passage \[0\] earlier tries: The model's answer was not valid JSON: .+ Fix all of these at once\.\nPassage \[1\] earlier tries: The model's answer/);
  });
});

describe("rewording", () => {
  const TEXT = "The team moved the launch to the spring after the long review.";

  it("falls back to word swaps after four unchanged rewrites and reports the changed share", async () => {
    const echo = (request: ModelRequest) => rewrites(...askedPassages(request));
    const { run, requests } = scriptedRunner([
      [REWRITE, echo],
      [
        SWAP,
        JSON.stringify({
          swaps: [
            { word: "moved", replacement: "shifted" },
            { word: "launch", replacement: "release" },
            { word: "review", replacement: "check" },
          ],
        }),
      ],
    ]);
    const result = await cleanParts([part([block("paragraph", [TEXT])])], { cleaners: ["reword"], run });

    expect(texts(result.parts)).toEqual(["The team shifted the release to the spring after the long check."]);
    expect(result.report).toMatchObject({ rewritten: 1, changed: 0.25 });
    expect(cleanReportSummary(result.report)).toBe("1 passage rewritten · 25% of words changed");
    expect(requests.map((request) => flag(request, "--temp"))).toEqual(["0.7", "0.8", "0.9", "1", "0.5"]);
    const only =
      'Only 0% of the words changed. Replace or reorder at least 3 words, choosing from: "team", "moved", "launch", "spring", "after", "long", "review", "the", "to".';
    expect(ownText(requests[3])).toContain(`Passage [0] earlier tries: ${only} Fix all of these at once.`);

    const swap = requests[4];
    expect(flag(swap, "-s")).toBe("11");
    expect(flag(swap, "-n")).toBe("400");
    expect(ownText(swap)).toContain(`Choose 3 different words from WORDS`);
    // Function words are never offered: swapping them breaks the grammar.
    expect(ownText(swap)).toContain(`\nSENTENCE: ${TEXT}\nWORDS: team, moved, launch, spring, after, long, review\n\nJSON:`);
    expect(JSON.parse(swap.schema).properties.swaps).toMatchObject({ minItems: 3, maxItems: 5 });
  });

  it("stops the run for reword when the swaps do not change enough either", async () => {
    const echo = (request: ModelRequest) => rewrites(...askedPassages(request));
    const { run } = scriptedRunner([
      [REWRITE, echo],
      [SWAP, JSON.stringify({ swaps: [{ word: "team", replacement: "crew" }] })],
    ]);
    const error = await failure(cleanParts([part([block("paragraph", [TEXT])])], { cleaners: ["reword", "tone"], run }));
    expect(error).toMatchObject({
      cleaner: "reword",
      message:
        'Couldn\'t finish "Reword" on the passage "The team moved the launch to the spring after the long re...": ' +
        'Only 8% of the words changed. Replace or reorder at least 3 words, choosing from: "team", "moved", "launch", ' +
        '"spring", "after", "long", "review", "the", "to". Nothing was copied.',
    });
  });

  it.each([
    {
      what: "capital kept, repeats and non-candidates skipped",
      text: "The plan is good. The plan works.",
      swaps: [
        { word: "the", replacement: "a" },
        { word: "the", replacement: "one" },
        { word: "plan", replacement: "PLAN" },
        { word: "works", replacement: "runs well" },
        { word: "idea", replacement: "notion" },
        { word: "good", replacement: "sound" },
      ],
      want: "A plan is sound. The plan works.",
    },
    {
      what: "a swap that doubles a word undone",
      text: "We need a good plan.",
      swaps: [{ word: "need", replacement: "a" }, { word: "plan", replacement: "scheme" }],
      want: "We need a good scheme.",
    },
    { what: "whole words only", text: "Planning the plan.", swaps: [{ word: "plan", replacement: "map" }], want: "Planning the map." },
    { what: "nothing applied", text: "We need a plan.", swaps: [{ word: "need", replacement: "need" }, { word: "plan", replacement: "" }], want: null },
    {
      what: "garbling swaps refused",
      text: "Stop sending me these pointless reminders, please remember.",
      swaps: [
        { word: "stop", replacement: "stopped" },
        { word: "sending", replacement: "presents" },
        { word: "reminders", replacement: "reminder" },
        { word: "remember", replacement: "words" },
        { word: "please", replacement: "pls" },
        { word: "pointless", replacement: "useless" },
      ],
      want: "Stop sending me these useless reminders, please remember.",
    },
  ])("applies word swaps: $what", ({ text, swaps, want }) => {
    expect(applySwaps(text, swaps, ["the", "plan", "works", "good", "need", "stop", "sending", "reminders", "remember", "please", "pointless"])).toBe(
      want,
    );
  });

  it("offers content words only for swaps", () => {
    const options = { company: false, tone: false, reword: true, banned: [] };
    const passage = { kind: "paragraph" as const, current: "Please remember that most of these users paid the invoice for Tom Reed last week." };
    expect(swapWordChoice(passage, options)).toEqual(["remember", "users", "paid", "invoice", "last", "week"]);
  });

  it.each([
    ["finished", "completed", true],
    ["checkout", "till", true],
    ["sending", "mailing", true],
    ["reminders", "notes", true],
    ["close", "shut", true],
    ["stop", "stopped", false],
    ["sending", "sent", false],
    ["reminders", "reminder", false],
    ["sending", "presents", false],
    ["stop", "sends", false],
    ["remember", "words", false],
    ["please", "pls", false],
    ["early", "eeearly", false],
    ["early", "Early", false],
    ["finished", "done", false],
    ["moved", "shifted", true],
    ["first", "initially", false],
    ["early", "promptly", true],
  ])("a swap of %j for %j rewords it fairly: %s", (word, replacement, fair) => {
    expect(isFairSwap(word, replacement, "Please remember to stop sending reminders early; close the checkout once finished and moved.")).toBe(fair);
  });
});

describe("all five cleaners", () => {
  const FAKE_TOKEN = ["gh", "p_", "FakeToken".repeat(4)].join("");
  const found = (...items: [text: string, kind: string][]): string =>
    JSON.stringify({ found: items.map(([text, kind]) => ({ id: 1, text, kind })) });
  const terms = (...items: [text: string, generic: string][]): string =>
    JSON.stringify({ terms: items.map(([text, generic]) => ({ id: 1, text, generic })) });

  it("hide, make generic and rewrite one entry into its clean record and report", async () => {
    const db = await openTestDatabase();
    const id = await saveCapture(
      db,
      [
        part([
          block("heading", ["Falcon launch at Northwind Traders"], { level: 1 }),
          block("paragraph", [`Dana Reed from Northwind Traders said the Falcon launch slips to spring; use token ${FAKE_TOKEN} to test.`]),
        ]),
      ],
      "plain",
    );
    const { run, requests } = scriptedRunner([
      ["List every secret", found()],
      ["List every person's name", found(["Dana Reed", "name"])],
      ["List every personal contact", found()],
      ["Imagine this text leaked.", terms(["Northwind Traders", "the company"])],
      ["List every name of an organisation", terms(["Falcon", "the new product"], ["Northwind Traders", "a firm"])],
      [
        REWRITE,
        (request) => {
          const asked = askedPassages(request);
          expect([...asked.values()]).toEqual([
            "The new product launch at the company",
            // A replacement's own article does not double the text's ("the the new product").
            "Person A from the company said the new product launch slips to spring; use token [token] to test.",
          ]);
          return rewrites(
            [0, "Launch of the new product at the company"],
            [1, "Person A from the company said the new product's release moves to spring; try token [token] for tests."],
          );
        },
      ],
    ]);
    const entry = (await getCapture(db, id))!;
    const cleaned = await cleanEntry(db, entry, ["reword", "company", "secrets", "tone", "personal"], {
      run,
      now: () => new Date("2025-06-01T10:00:00.000Z"),
    });

    const record = cleaned.cleaned!;
    expect(record.cleaners).toEqual(["secrets", "personal", "company", "tone", "reword"]);
    expect(texts(record.parts)).toEqual([
      "Launch of the new product at the company",
      "Person A from the company said the new product's release moves to spring; try token [token] for tests.",
    ]);
    expect(record.report).toEqual({
      cleaners: ["secrets", "personal", "company", "tone", "reword"],
      replaced: { token: 1, name: 1 },
      terms: 2,
      rewritten: 2,
      changed: expect.closeTo(6 / 18, 10),
    });
    expect(cleanReportSummary(record.report)).toBe(
      "2 details hidden · 2 company specifics made generic · 2 passages rewritten · 33% of words changed",
    );
    // Three finders, two company passes and one rewrite, all within the first estimate.
    expect(requests).toHaveLength(6);
    const rewrite = requests[5];
    expect(rewrite.prompt).toContain("Specific company details in this text have been swapped for generic ones.");
    expect(rewrite.prompt).toContain('Avoid stock phrases such as "delve", "delves",');
    expect(rewrite.prompt).toContain("Reword it: change at least one word in five");
    expect(rewrite.prompt).not.toContain("Keep names of people, places");
    expect(flag(rewrite, "-n")).toBe("365");
    expect(cleaned.parts).toEqual(entry.parts);
  });
});
