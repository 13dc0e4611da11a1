import { describe, expect, it } from "vitest";
import { block, part, table } from "../structuring/testing";
import type { ModelRequest } from "../structuring/modelRequest";
import type { Part } from "../shared/types";
import { cleanParts } from "./cleanParts";
import { findCompanyDetails, isClause, nameCandidates } from "./companyFinder";
import { addShortForms, maskCompanyLinks, separateGenerics } from "./companyMap";
import { joinArticles } from "./companyStep";
import { CleanerError } from "./errors";
import type { LivePassage } from "./passages";
import { askedPassages, flag, rewrites, scriptedRunner } from "./testing";

const PASS_A = "Imagine this text leaked.";
const PASS_B = "List every name of an organisation";
const REWRITE = "Rewrite each passage below.";

const terms = (...items: [id: number, text: string, generic: string][]): string =>
  JSON.stringify({ terms: items.map(([id, text, generic]) => ({ id, text, generic }) ) });
const NONE = terms();

/** Gives every passage back as it was sent: a rewrite that passes every check but reword's. */
const echo = (request: ModelRequest): string => rewrites(...askedPassages(request));

function passage(id: number, text: string): LivePassage {
  return { id, kind: "paragraph", text, at: { part: 0, block: id }, current: text };
}

const texts = (parts: Part[]): string[] =>
  parts[0].blocks.map((b) => (b.rows ?? [b.lines]).map((row) => row.map((line) => line.raw).join(" | ")).join("\n"));

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

describe("the company map", () => {
  it.each([
    {
      what: "different names with one replacement are lettered, forms of one name share it",
      map: [["Globex", "a large customer"], ["Northwind Traders", "the company"], ["Brightline", "A large customer "], ["Northwind", "the company"]],
      want: [["Globex", "large customer A"], ["Northwind Traders", "the company"], ["Brightline", "large customer B"], ["Northwind", "the company"]],
    },
    {
      what: "figures keep their replacement, and only one leading article goes",
      map: [["$4.2M", "a big sum"], ["$9M", "a big sum"], ["Falcon", "the the product"], ["Osprey", "the the product"]],
      want: [["$4.2M", "a big sum"], ["$9M", "a big sum"], ["Falcon", "the product A"], ["Osprey", "the product B"]],
    },
  ])("$what", ({ map, want }) => {
    const companyMap = new Map(map as [string, string][]);
    separateGenerics(companyMap);
    expect([...companyMap]).toEqual(want);
  });

  it.each([
    { text: "Last week we met Northwind about it.", added: true },
    { text: "Then, Northwind agreed.", added: true },
    { text: "Northwind agreed at the start of a sentence.", added: false },
    { text: "we met Northwind Traders again", added: false },
    { text: "we met Northwind's team", added: false },
    { text: "we met Northwinds", added: false },
  ])("adds the short form for '$text': $added", ({ text, added }) => {
    const map = new Map([
      ["Northwind Traders", "the company"],
      ["Acme 2027 Plan", "the plan"],
      ["Globex", "a customer"],
      ["Q3 review", "a review"],
    ]);
    addShortForms(map, ["Acme and Globex and Q3 come up mid-sentence: see Acme.", text]);
    const want = added ? [["Northwind", "the company"]] : [];
    expect([...map].slice(4)).toEqual(want);
  });

  it.each([
    ["Mail dana@northwindtraders.com today.", ["Northwind Traders"], "Mail [email] today."],
    ["Mail dana@northwind.com today.", ["Northwind Traders"], "Mail dana@northwind.com today."],
    ["Mail dana@northwind.com today.", ["Northwind Traders", "Northwind"], "Mail [email] today."],
    ["See https://Globex.io/plans, or www.globex.io.", ["Globex"], "See [link], or [link]."],
    ["See (https://example.org/globex-deal) now", ["Globex"], "See ([link]) now"],
    ["See https://example.org/docs and ask ops@example.org", ["Globex"], "See https://example.org/docs and ask ops@example.org"],
    ["Mail dana@ab.com", ["AB", "a-b"], "Mail dana@ab.com"],
  ])("masks addresses and links that point to the company in %j", (text, keys, want) => {
    expect(maskCompanyLinks(text, keys)).toBe(want);
  });
});

describe("findCompanyDetails", () => {
  const group = [
    passage(0, "Northwind Traders will pay $4.2M to Globex in Q3 2027 for the Northwind Traders Falcon Cloud Berlin Launch Plan 2027."),
    passage(1, "Person A and [email] agreed."),
  ];

  it("keeps details as written with a generic that does not repeat them", async () => {
    const { run, requests } = scriptedRunner([
      [
        PASS_A,
        terms(
          [0, "northwind traders", " the company "],
          [0, "$4.2M", "a seven-figure sum"],
          [0, "Globex", "Globex's rival"],
          [0, "Q3 2027", ""],
          [1, "Person A", "a colleague"],
          [1, "[email] agreed", "someone agreed"],
          [0, "$", "money"],
          [0, "Q3 2027.", "Q3 2027"],
          [0, "Falcon Cloud", "{\"Falcon\":\"the product"],
          [0, "pay", "give"],
          [0, "Berlin", "the Falcon office"],
          [0, "Q3 2027", "in"],
          [0, "Northwind Traders will pay $4.2M to Globex", "a deal"],
          [0, "the Northwind Traders Falcon Cloud Berlin Launch Plan 2027", "nine words"],
          [0, "the Northwind Traders Falcon Cloud Berlin Launch Plan", "the plan"],
        ),
      ],
    ]);
    const details = await findCompanyDetails(group, { run }, 0);
    expect(details).toEqual([
      { text: "Northwind Traders", generic: "the company" },
      { text: "$4.2M", generic: "a seven-figure sum" },
      { text: "the Northwind Traders Falcon Cloud Berlin Launch Plan", generic: "the plan" },
    ]);
    const [request] = requests;
    expect(flag(request, "--temp")).toBe("0");
    expect(flag(request, "-s")).toBe("1");
    expect(flag(request, "-n")).toBe("1536");
    const schema = JSON.parse(request.schema);
    expect(schema.properties.terms.items.properties.id.enum).toEqual([0, 1]);
    expect(schema.properties.terms.items.required).toEqual(["id", "text", "generic"]);
    // Bounded by the passages: never more items than distinct words, never a text longer
    // than eight of the passage's words, a replacement a short phrase.
    expect(schema.properties.terms.maxItems).toBeLessThanOrEqual(
      new Set(group.flatMap((p) => p.current.toLowerCase().split(/\s+/))).size,
    );
    expect(schema.properties.terms.items.properties.text).toMatchObject({ minLength: 2 });
    expect(schema.properties.terms.items.properties.text.maxLength).toBeLessThanOrEqual(
      Math.max(...group.map((p) => p.current.length)),
    );
    expect(schema.properties.terms.items.properties.generic.maxLength).toBeGreaterThan(0);
  });

  it("asks again with a note, and then leaves out what still is not there", async () => {
    const { run, requests } = scriptedRunner([
      [PASS_B, terms([0, "Northwind Trading", "the company"], [0, "Globex", "a customer"]), terms([0, "Northwind Trading", "the company"], [0, "Globex", "a customer"])],
    ]);
    expect(await findCompanyDetails(group, { run }, 1)).toEqual([{ text: "Globex", generic: "a customer" }]);
    expect(requests).toHaveLength(2);
    expect(requests[0].prompt).toContain(PASS_B);
    expect(requests[1].prompt).toContain(
      'Last time these were not in their passage as written: "Northwind Trading" in [0]. Copy exactly.\nPASSAGES:\n[0] Northwind',
    );
    expect(flag(requests[1], "-s")).toBe("2");
  });

  it.each([
    ["Northwind Traders", false],
    ["Bank of America", false],
    ["Dana Wu, our CTO", false],
    ["Will Smith, our CFO", false],
    ["the RoadRunner 3000 sensor", false],
    ["the Paris office", false],
    ["two new data centres", false],
    ["Q3 2027", false],
    ["Initech buys its chips from Vandelay Industries.", true],
    ["Contoso plans to launch Falcon Cloud for Fabrikam", true],
    ["Acme Corp will ship the RoadRunner 3000 sensor", true],
    ["the Wayne Enterprises account after the outage", true],
    ["The team will review the budget", true],
    ["Hooli's Nucleus app now serves Pied Piper as", true],
    ["the launch that we planned", true],
    ["the review of the whole budget before summer", true],
  ])("tells a clause from a detail: %j is a clause: %s", (text, clause) => {
    expect(isClause(text)).toBe(clause);
  });

  it("offers the names pass every name the passages hold, and nothing else", () => {
    expect(
      nameCandidates([
        "Hooli's Nucleus app now serves Pied Piper, and Bank of America pays £18,400 for eBay (RoadRunner 3000).",
        "the Initech deal",
      ]).sort(),
    ).toEqual(
      [
        "Hooli's", "Hooli", "Hooli's Nucleus", "Nucleus", "Pied", "Pied Piper", "Piper", "Bank", "Bank of America", "America",
        "£18,400", "eBay", "RoadRunner", "RoadRunner 3000", "3000", "Initech",
      ].sort(),
    );
  });

  it("keeps the names pass to names, and a lone word such as \"The\" out of both passes", async () => {
    const launch = [passage(0, "The launch: Contoso plans to ship Falcon Cloud in the autumn.")];
    const answer = terms([0, "Contoso", "the company"], [0, "in the autumn", "later this year"], [0, "The", "a"]);
    const { run, requests } = scriptedRunner([[PASS_A, answer], [PASS_B, answer]]);
    expect(await findCompanyDetails(launch, { run }, 0)).toEqual([
      { text: "Contoso", generic: "the company" },
      { text: "in the autumn", generic: "later this year" },
    ]);
    expect(await findCompanyDetails(launch, { run }, 1)).toEqual([{ text: "Contoso", generic: "the company" }]);
    const texts = requests.map((request) => JSON.parse(request.schema).properties.terms.items.properties.text);
    expect(texts[0].enum).toBeUndefined();
    expect(texts[1].enum.sort()).toEqual(["Contoso", "Falcon", "Falcon Cloud", "Cloud", "The"].sort());
    // Passages without a name are not asked about at all in the names pass.
    const plain = scriptedRunner([[PASS_B, answer]]);
    expect(await findCompanyDetails([passage(0, "the team will meet on the roof.")], { run: plain.run }, 1)).toEqual([]);
    expect(plain.requests).toHaveLength(0);
  });

  it("asks again when a clause is all the answer names, and leaves clauses out", async () => {
    const launch = [passage(0, "Contoso plans to launch Falcon Cloud for Fabrikam in the autumn.")];
    const clause = terms([0, "Contoso plans to launch Falcon Cloud for Fabrikam", "the company"]);
    const { run, requests } = scriptedRunner([
      [PASS_B, clause, terms([0, "Contoso", "the company"], [0, "Falcon Cloud", "the new product"]), clause],
    ]);
    expect(await findCompanyDetails(launch, { run }, 1)).toEqual([
      { text: "Contoso", generic: "the company" },
      { text: "Falcon Cloud", generic: "the new product" },
    ]);
    expect(requests[1].prompt).toContain(
      'Last time these were whole clauses, not details: "Contoso plans to launch Falcon Cloud for Fabrikam". List only the names, figures, dates and places inside them, each on its own.',
    );
    // A clause beside the details inside it is simply left out; a clause in the second
    // attempt too.
    const beside = scriptedRunner([[PASS_B, terms([0, "Contoso plans to launch Falcon Cloud", "a plan"], [0, "Contoso", "the company"])]]);
    expect(await findCompanyDetails(launch, { run: beside.run }, 1)).toEqual([{ text: "Contoso", generic: "the company" }]);
    expect(beside.requests).toHaveLength(1);
    const twice = scriptedRunner([[PASS_B, clause]]);
    expect(await findCompanyDetails(launch, { run: twice.run }, 1)).toEqual([]);
    expect(twice.requests).toHaveLength(2);
  });

  it.each([
    ["not JSON", ["nope", "{"], /^Couldn't find the company details: The model's answer was not valid JSON: .+\. Nothing was copied\.$/],
    ["without the list", ['{"terms":{}}', '{"found":[]}'], /^Couldn't find the company details: terms is not a list\. Nothing was copied\.$/],
    ["a missing detail, then no JSON", [terms([0, "Initech", "a rival"]), "{"], /not valid JSON/],
  ])("fails for company after two answers %s", async (_, replies, message) => {
    const { run } = scriptedRunner([[PASS_A, ...replies]]);
    const error = await failure(findCompanyDetails(group, { run }, 0));
    expect(error).toBeInstanceOf(CleanerError);
    expect(error).toMatchObject({ cleaner: "company", message: expect.stringMatching(message) });
  });
});

describe("the company step", () => {
  it.each([
    ["Acme will ship the RoadRunner 3000 sensor.", "Acme will ship the the product sensor.", "Acme will ship the product sensor."],
    ["We signed a Globex deal.", "We signed a a large customer deal.", "We signed a large customer deal."],
    ["The Falcon Cloud team met.", "The the new product team met.", "The new product team met."],
    ["We met the the team.", "We met the the team at the company.", "We met the the team at the company."],
  ])("keeps one article where a replacement doubled it: %j", (before, replaced, want) => {
    expect(joinArticles(before, replaced)).toBe(want);
  });

  function plan(): Part {
    return part([
      block("heading", ["Northwind Traders plan"], { level: 1 }),
      block("paragraph", ["Northwind Traders will sign Globex and Brightline in Q3 2027.", "Later we met Northwind again."]),
      table([
        ["Owner", "Customer"],
        ["Dana", "Globex"],
      ]),
      block("code", ["curl https://api.northwindtraders.com/v1 # Northwind Traders"]),
      block("paragraph", ["Write to sales@northwindtraders.com about the Owner role."]),
    ]);
  }

  it("replaces details throughout, keeps table headers and bans the details from rewrites", async () => {
    const { run, requests } = scriptedRunner([
      [
        PASS_A,
        terms([1, "Northwind Traders", "the company"], [1, "Q3 2027", "next year"], [2, "Owner", "the boss"]),
      ],
      [
        PASS_B,
        // The first replacement found for a detail wins over this one.
        terms([1, "Northwind Traders", "a firm"], [1, "Globex", "a large customer"], [1, "Brightline", "a large customer"]),
      ],
      [REWRITE, echo],
    ]);
    const progress: number[][] = [];
    const original = [plan()];
    const result = await cleanParts(original, {
      cleaners: ["company"],
      run,
      onProgress: ({ done, total }) => progress.push([done, total]),
    });

    expect(texts(result.parts)).toEqual([
      "The company plan",
      "The company will sign large customer A and large customer B in next year. Later we met the company again.",
      "Owner | Customer\nDana | Large customer A",
      "curl [link] # the company",
      "Write to [email] about the Owner role.",
    ]);
    expect(result.report).toMatchObject({ cleaners: ["company"], terms: 5, rewritten: 0, changed: null });
    // Two finder passes over one group, then one rewriting request for the two passages
    // long enough to rewrite.
    expect(requests.map((request) => request.prompt.includes(REWRITE))).toEqual([false, false, true]);
    expect([...askedPassages(requests[2]).keys()]).toEqual([1, 7]);
    expect(progress).toEqual([[0, 3], [1, 3], [2, 3], [2, 3], [3, 3]]);
    expect(texts(original)[0]).toBe("Northwind Traders plan");
  });

  it("rejects a rewrite that brings a banned detail back and sends it again with the note", async () => {
    const entry = part([block("paragraph", ["Globex renewed the support contract for another two years."])]);
    const { run, requests } = scriptedRunner([
      [PASS_A, terms([0, "Globex", "a customer"])],
      [PASS_B, NONE],
      [REWRITE, rewrites([0, "Our customer GLOBEX renewed the support deal for two more years."]), rewrites([0, "A customer renewed the support deal for two more years."])],
    ]);
    const result = await cleanParts([entry], { cleaners: ["company"], run });
    expect(texts(result.parts)).toEqual(["A customer renewed the support deal for two more years."]);
    expect(result.report).toMatchObject({ terms: 1, rewritten: 1 });
    expect(requests[3].prompt).toContain(
      'Passage [0] earlier tries: It still says "Globex". Use a generic description instead. Fix all of these at once.',
    );
    // Company alone rewrites at 0.3 whatever the attempt.
    expect(requests.slice(2).map((request) => flag(request, "--temp"))).toEqual(["0.3", "0.3"]);
  });
});
