import { beforeEach, describe, expect, it } from "vitest";
import { block, cleanRecord, part } from "../structuring/testing";
import type { Part } from "../shared/types";
import { getCapture, saveCapture, setCleanRecord } from "../store/captures";
import { openTestDatabase, type TestDatabase } from "../store/testDatabase";
import { cleanEntry } from "./cleanEntry";
import { cleanParts } from "./cleanParts";
import { CleanAbortedError, CleanerError } from "./errors";
import type { CleaningProgress } from "./progress";
import { cleanReportSummary } from "./report";
import { scriptedRunner } from "./testing";

// Built from pieces: it only has to look like a token to the detectors.
const FAKE_TOKEN = ["gh", "p_", "FakeToken".repeat(4)].join("");

const SECRETS = "List every secret";
const NAMES = "List every person's name";
const CONTACTS = "List every personal contact";
const CONFIRM = "answer yes only if";

const found = (...items: [id: number, text: string, kind: string][]): string =>
  JSON.stringify({ found: items.map(([id, text, kind]) => ({ id, text, kind })) }) + "\n[end of text]";
const NOTHING = found();

function handover(): Part {
  return part([
    block("heading", ["Handover"], { level: 1 }),
    block("paragraph", ["Ask Tom Reed or Ana about access. Reed set the", `token to ${FAKE_TOKEN} yesterday.`]),
    block("paragraph", ["Ana was born on 4 May 1990; the review is due 9 May 2025."]),
    block("code", ["password = 'Fake-Pass-9'"]),
  ]);
}

const texts = (parts: Part[]): string[] => parts[0].blocks.map((b) => b.lines.map((line) => line.raw).join("\n"));

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

describe("hiding secrets and personal details", () => {
  it("hides what patterns and finders find, one placeholder per value across the entry", async () => {
    const { run, requests } = scriptedRunner([
      [SECRETS, found([1, FAKE_TOKEN, "token"], [3, "Fake-Pass-9", "password"])],
      // "tom reed" differs from the passage in case only: the text as written is hidden.
      [NAMES, found([1, "tom reed", "name"], [1, "Ana", "name"], [1, "Reed", "name"])],
      [CONTACTS, found([2, "4 May 1990", "date of birth"], [2, "9 May 2025", "date of birth"])],
      [CONFIRM, '{"answers":[{"n":0,"yes":true},{"n":1,"yes":false}]}'],
    ]);
    const progress: CleaningProgress[] = [];
    const original = [handover()];
    const result = await cleanParts(original, {
      cleaners: ["personal", "secrets"],
      run,
      onProgress: (record) => progress.push(record),
    });

    expect(texts(result.parts)).toEqual([
      "Handover",
      "Ask Person A or Person B about access. Person A set the token to [token] yesterday.",
      "Person B was born on [date of birth]; the review is due 9 May 2025.",
      "password = '[password]'",
    ]);
    expect(result.report).toEqual({
      cleaners: ["secrets", "personal"],
      replaced: { token: 1, password: 1, name: 2, "date of birth": 1 },
      terms: 0,
      rewritten: 0,
      changed: null,
    });
    expect(cleanReportSummary(result.report)).toBe("5 details hidden");
    expect(progress).toEqual([
      { cleaner: "secrets", done: 0, total: 3 },
      { cleaner: "secrets", done: 1, total: 3 },
      { cleaner: "personal", done: 2, total: 3 },
      { cleaner: "personal", done: 4, total: 4 },
    ]);
    expect(texts(original)[1]).toContain("Tom Reed");

    // Three finders and one confirmation, each built for its group.
    expect(requests).toHaveLength(4);
    const [secrets, , , confirm] = requests;
    expect(secrets.prompt).toContain("You find details in text and copy them exactly.");
    expect(secrets.prompt).toContain(`PASSAGES:\n[0] Handover\n[1] Ask Tom Reed`);
    expect(secrets.args.join(" ")).toContain("--temp 0 -s 1 -n 1024");
    expect(JSON.parse(secrets.schema).properties.found.items.properties.id.enum).toEqual([0, 1, 2, 3]);
    expect(confirm.prompt).toContain('0. Is "4 May 1990" a date of birth');
    expect(JSON.parse(confirm.schema).properties.answers).toMatchObject({ minItems: 2, maxItems: 2 });
  });

  it("asks again with a note when a value is not in the passage as written", async () => {
    const { run, requests } = scriptedRunner([
      [NAMES, found([1, "Tom Read", "name"]), found([1, "Tom Reed", "name"])],
      [CONTACTS, NOTHING],
    ]);
    const result = await cleanParts([handover()], { cleaners: ["personal"], run });

    expect(texts(result.parts)[1]).toMatch(/^Ask Person A or Ana/);
    const [first, second] = requests;
    expect(first.prompt).not.toContain("Last time");
    expect(second.prompt).toContain(
      'Example answer: {"found":[{"id":0,"text":"Tom Reed","kind":"name"},{"id":0,"text":"Ana","kind":"name"},{"id":1,"text":"Reed","kind":"name"}]}\n' +
        'Last time these were not in their passage as written: "Tom Read" in [1]. Copy exactly.\nPASSAGES:\n',
    );
    expect(second.args.join(" ")).toContain("-s 2");
  });

  it("takes the worked example given back for what it is, and bounds answers by the passages", async () => {
    const entry = part([block("paragraph", ["Call Maria Gonzalez on +44 20 7946 0958 after lunch."])]);
    const { run, requests } = scriptedRunner([
      // The example's values are not in the passage: the model copied them, it did not
      // miscopy a detail of the passage, so the answer stands without them.
      [NAMES, found([0, "Tom Reed", "name"], [0, "Ana", "name"], [0, "Maria Gonzalez", "name"])],
      [CONTACTS, found([0, "020 7946 0018", "phone"], [0, "5 Kings Way", "address"])],
    ]);
    const result = await cleanParts([entry], { cleaners: ["personal"], run });
    expect(texts(result.parts)).toEqual(["Call Person A on [phone] after lunch."]);
    expect(requests).toHaveLength(2);
    const schema = JSON.parse(requests[0].schema);
    expect(schema.properties.found.maxItems).toBe(10);
    expect(schema.properties.found.items.properties.text.maxLength).toBe(entry.blocks[0].lines[0].raw.length);
  });

  it("leaves values that are already placeholders and dates nobody confirmed", async () => {
    const entry = part([block("paragraph", ["Person A set [password] on 4 May 1990."])]);
    const { run, requests } = scriptedRunner([
      [NAMES, found([0, "Person A", "name"])],
      [CONTACTS, found([0, "[password]", "ID number"], [0, "4 May 1990", "date of birth"])],
      [CONFIRM, '{"answers":[]}'],
    ]);
    const result = await cleanParts([entry], { cleaners: ["personal"], run });
    expect(result.parts[0]).toBe(entry);
    expect(result.report.replaced).toEqual({});
    expect(requests).toHaveLength(3);
  });

  it("labels a value by the detector that knows it and refuses a finding that is the whole sentence", async () => {
    const entry = part([
      block("paragraph", ["The card on file is 4111 1111 1111 1111, expiring next year."]),
      block("paragraph", ["Ahmed Khan and Lucy Park signed the lease yesterday."]),
    ]);
    const { run } = scriptedRunner([
      [NAMES, found([1, "Ahmed Khan", "name"], [1, "Lucy Park", "name"])],
      [CONTACTS, found([0, "4111 1111 1111 1111", "ID number"], [1, "Ahmed Khan and Lucy Park signed the lease yesterday", "address"])],
      [SECRETS, found([0, "4111 1111 1111 1111", "password"])],
    ]);
    const secretsOnly = await cleanParts([part([entry.blocks[0]])], { cleaners: ["secrets"], run });
    expect(secretsOnly.parts[0].blocks[0].lines[0].raw).toBe("The card on file is [card number], expiring next year.");
    const personal = await cleanParts([entry], { cleaners: ["personal"], run });
    expect(personal.parts[0].blocks.map((b) => b.lines[0].raw)).toEqual([
      "The card on file is [card number], expiring next year.",
      "Person A and Person B signed the lease yesterday.",
    ]);
  });

  it("asks about a date the contact finder called an address as a date of birth", async () => {
    const entry = part([block("paragraph", ["Patient born on 14 March 1987 reports mild headaches."])]);
    const { run, requests } = scriptedRunner([
      [NAMES, NOTHING],
      [CONTACTS, found([0, "Patient born on 14 March 1987", "address"])],
      [CONFIRM, '{"answers":[{"n":0,"yes":true}]}'],
    ]);
    const result = await cleanParts([entry], { cleaners: ["personal"], run });
    expect(result.parts[0].blocks[0].lines[0].raw).toBe("Patient born on [date of birth] reports mild headaches.");
    expect(requests).toHaveLength(3);
  });

  it.each([
    {
      what: "an answer that is not JSON, twice",
      replies: ["not json", "{"],
      message: /^Couldn't check this for secrets: The model's answer was not valid JSON: .+\. Nothing was copied\.$/,
    },
    {
      what: "an answer without the list, twice",
      replies: ['{"items":[]}', '{"found":{}}'],
      message: /^Couldn't check this for secrets: the answer had no list\. Nothing was copied\.$/,
    },
    {
      what: "values not in the passages, twice",
      replies: [found([0, "hunter2", "password"]), found([0, "hunter2", "password"], [1, "x9", "token"])],
      message: /^Couldn't check this for secrets: 2 item\(s\) were not in their passage as written\. Nothing was copied\.$/,
    },
  ])("fails the run for the finder's cleaner after $what", async ({ replies, message }) => {
    const { run, requests } = scriptedRunner([[SECRETS, ...replies]]);
    const error = await failure(cleanParts([handover()], { cleaners: ["secrets"], run }));
    expect(error).toBeInstanceOf(CleanerError);
    expect(error).toMatchObject({ name: "CleanerError", cleaner: "secrets", message: expect.stringMatching(message) });
    expect(requests).toHaveLength(2);
  });

  it("fails for personal details when the confirmation cannot be read, and never retries a runner failure", async () => {
    const unreadable = scriptedRunner([
      [NAMES, NOTHING],
      [CONTACTS, found([2, "4 May 1990", "date of birth"])],
      [CONFIRM, "yes"],
    ]);
    const error = await failure(cleanParts([handover()], { cleaners: ["personal"], run: unreadable.run }));
    expect(error).toMatchObject({ cleaner: "personal", message: expect.stringMatching(/^Couldn't check this for personal details: The model's answer was not valid JSON: /) });

    const broken = new Error("The model could not be run");
    const failing = scriptedRunner([[SECRETS, broken]]);
    expect(await failure(cleanParts([handover()], { cleaners: ["secrets"], run: failing.run }))).toBe(broken);
    expect(failing.requests).toHaveLength(1);
  });

  it("stops when the signal is raised while an answer is awaited, even the last one", async () => {
    const controller = new AbortController();
    const { run, requests } = scriptedRunner([
      [
        SECRETS,
        () => {
          controller.abort();
          return found([1, FAKE_TOKEN, "token"]);
        },
      ],
    ]);
    const error = await failure(cleanParts([handover()], { cleaners: ["secrets"], run, signal: controller.signal }));
    expect(error).toBeInstanceOf(CleanAbortedError);
    expect(requests).toHaveLength(1);
  });
});

describe("cleanEntry", () => {
  let db: TestDatabase;
  let id: number;

  beforeEach(async () => {
    db = await openTestDatabase();
    id = await saveCapture(db, [handover()], "plain");
  });

  const storedClean = (): unknown =>
    db.raw.exec("SELECT clean_json FROM captures WHERE id = ?", [id])[0].values[0][0];

  it("stores the clean record of the original parts and returns the entry read back", async () => {
    const entry = (await getCapture(db, id))!;
    // An earlier cleaned version is never the starting point.
    await setCleanRecord(db, id, cleanRecord([part([block("paragraph", ["stale"])])]));
    const { run } = scriptedRunner([[SECRETS, NOTHING]]);
    const cleaned = await cleanEntry(db, entry, ["secrets"], { run, now: () => new Date("2025-06-01T10:00:00.000Z") });

    expect(cleaned.cleaned?.at).toBe("2025-06-01T10:00:00.000Z");
    expect(cleaned.cleaned?.cleaners).toEqual(["secrets"]);
    expect(texts(cleaned.cleaned!.parts)[1]).toContain("Tom Reed");
    expect(texts(cleaned.cleaned!.parts)[1]).toContain("token to [token] yesterday");
    expect(texts(cleaned.cleaned!.parts)[3]).toBe("password = '[password]'");
    expect(cleaned.parts).toEqual(entry.parts);
    expect(Object.keys(JSON.parse(storedClean() as string))).toEqual(["cleaners", "parts", "report", "at"]);
  });

  it("leaves the stored record as it was when stopped during a finder or failed", async () => {
    const entry = (await getCapture(db, id))!;
    await setCleanRecord(db, id, cleanRecord(entry.parts));
    const before = storedClean();

    const controller = new AbortController();
    const { run, requests } = scriptedRunner([
      [SECRETS, NOTHING],
      [
        NAMES,
        () => {
          controller.abort();
          return NOTHING;
        },
      ],
    ]);
    const stopped = await failure(cleanEntry(db, entry, ["secrets", "personal"], { run, signal: controller.signal }));
    expect(stopped).toBeInstanceOf(CleanAbortedError);
    expect(stopped).toMatchObject({ name: "CleanAbortedError", message: "Stopped. Nothing was copied." });
    expect(requests).toHaveLength(2);
    expect(storedClean()).toBe(before);

    const unreadable = scriptedRunner([["You protect companies from leaks.", "not json"]]);
    const failed = await failure(cleanEntry(db, entry, ["company"], { run: unreadable.run }));
    expect(failed).toMatchObject({ name: "CleanerError", cleaner: "company" });
    expect(storedClean()).toBe(before);
  });

  it("stores nothing when stopped after the last answer was accepted", async () => {
    const entry = (await getCapture(db, id))!;
    const controller = new AbortController();
    const { run } = scriptedRunner([[SECRETS, NOTHING]]);
    const onProgress = (record: CleaningProgress): void => {
      if (record.done > 0 && record.done === record.total) controller.abort();
    };
    const error = await failure(cleanEntry(db, entry, ["secrets"], { run, onProgress, signal: controller.signal }));
    expect(error).toBeInstanceOf(CleanAbortedError);
    expect(storedClean()).toBeNull();
  });

  it("does not ask the model once the signal is raised", async () => {
    const entry = (await getCapture(db, id))!;
    const controller = new AbortController();
    controller.abort();
    const { run, requests } = scriptedRunner([[SECRETS, NOTHING]]);
    expect(await failure(cleanEntry(db, entry, ["secrets"], { run, signal: controller.signal }))).toBeInstanceOf(
      CleanAbortedError,
    );
    expect(requests).toHaveLength(0);
  });

  it("removes the clean record when no cleaner is active", async () => {
    const entry = (await getCapture(db, id))!;
    await setCleanRecord(db, id, cleanRecord(entry.parts));
    const { run, requests } = scriptedRunner([]);
    const shown = await cleanEntry(db, { ...entry, cleaned: cleanRecord(entry.parts) }, [], { run });
    expect(shown.cleaned).toBeNull();
    expect(storedClean()).toBeNull();
    expect(requests).toHaveLength(0);
  });
});
