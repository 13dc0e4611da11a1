import { beforeEach, describe, expect, it } from "vitest";
import { capturePlainText, captureTitle } from "../render/entryViews";
import { renderParts } from "../render/renderParts";
import { block, cleanRecord, part, table } from "../structuring/testing";
import type { CaptureEntry, Part } from "../shared/types";
import {
  countExpired,
  deleteAllCaptures,
  deleteCapture,
  getCapture,
  getCaptures,
  listCaptureItems,
  listCaptures,
  replaceParts,
  restoreCapture,
  retentionCutoff,
  saveCapture,
  setCleanRecord,
  setPinned,
  sweepExpired,
} from "./captures";
import { openTestDatabase, type TestDatabase } from "./testDatabase";

let db: TestDatabase;

beforeEach(async () => {
  db = await openTestDatabase();
});

const DAY = 86_400_000;

function textPart(text: string, capturedAt = "2025-01-02T03:04:05.678Z", extra: Partial<Part["meta"]> = {}): Part {
  const made = part([block("paragraph", [text])]);
  return { ...made, meta: { ...made.meta, capturedAt, ...extra } };
}

/** Saves one single-part entry per text, at the given times (all equal by default). */
async function saveTexts(texts: readonly string[], times?: readonly string[]): Promise<number[]> {
  const ids: number[] = [];
  for (const [index, text] of texts.entries()) {
    ids.push(await saveCapture(db, [textPart(text, times?.[index])], "plain"));
  }
  return ids;
}

/** The stored row exactly as it is, every column. */
function rawRow(id: number): Record<string, unknown> | undefined {
  const statement = db.raw.prepare("SELECT * FROM captures WHERE id = ?");
  statement.bind([id]);
  const row = statement.step() ? statement.getAsObject() : undefined;
  statement.free();
  return row;
}

function rowCount(): number {
  return Number(db.raw.exec("SELECT COUNT(*) FROM captures")[0].values[0][0]);
}

describe("saveCapture", () => {
  it("stores a session's first time, system and model, the totals and the plain rendering of every part", async () => {
    const parts = [
      { ...part([block("heading", ["Quarterly report"]), block("paragraph", ["Revenue grew by ten percent."])]) },
      textPart("Second area", "2025-01-02T03:10:00.000Z", { os: "macos", modelId: "other" }),
      part([table([["Item", "Price"], ["Tea", "3.50"]])]),
    ];
    parts[0] = { ...parts[0], meta: { ...parts[0].meta, capturedAt: "2025-01-02T03:00:00.000Z", os: "windows" } };
    const id = await saveCapture(db, parts, "markdown", "session");

    expect(rawRow(id)).toEqual({
      id,
      created_at: "2025-01-02T03:00:00.000Z",
      kind: "session",
      format: "markdown",
      word_count: parts.reduce((sum, p) => sum + p.meta.wordCount, 0),
      line_count: parts.reduce((sum, p) => sum + p.meta.lineCount, 0),
      block_count: 4,
      os: "windows",
      model_id: "qwen3-4b-instruct-2507",
      model_version: "q4_k_m-1",
      plain_text: renderParts(parts, "plain").text,
      tree_json: JSON.stringify(parts),
      pinned: 0,
      source_name: null,
      clean_json: null,
    });
    expect(rawRow(id)?.plain_text).toBe(
      "Quarterly report\n\nRevenue grew by ten percent.\n\nSecond area\n\nItem\tPrice\nTea\t3.50",
    );
    const entry = await getCapture(db, id);
    expect(entry?.parts).toEqual(parts);
    expect(entry).toMatchObject({ kind: "session", pinned: false, sourceName: null, cleaned: null });
  });

  it("keeps a document's file name", async () => {
    const id = await saveCapture(db, [textPart("Contract")], "plain", "document", "contract'; --.pdf");
    expect(await getCapture(db, id)).toMatchObject({ kind: "document", sourceName: "contract'; --.pdf" });
  });

  it("refuses what cannot be saved, and writes nothing", async () => {
    await expect(saveCapture(db, [], "plain")).rejects.toMatchObject({
      name: "StoreError",
      message: "Nothing to save",
    });
    await expect(saveCapture(db, [textPart("x")], "html" as "plain")).rejects.toMatchObject({
      name: "DatabaseError",
      message: expect.stringContaining("CHECK constraint failed"),
    });
    const noId = { ...db, execute: async () => ({ rowsAffected: 0, lastInsertId: null }) };
    await expect(saveCapture(noId, [textPart("x")], "plain")).rejects.toThrow("The capture could not be saved");
    expect(rowCount()).toBe(0);
  });
});

const SEARCHED = [
  "invoice for 2024",
  "2024: the invoice",
  "500 off",
  "50% off",
  "axb",
  "a_b here",
  "saved to C:\\temp",
  "Ärger",
  "ärger",
];

describe("listCaptures", () => {
  it.each<[string, string, string[]]>([
    ["both words, in either order", "invoice 2024", ["invoice for 2024", "2024: the invoice"]],
    ["the other order", "  2024\tinvoice ", ["invoice for 2024", "2024: the invoice"]],
    ["% typed by the user is a percent sign", "50%", ["50% off"]],
    ["_ typed by the user is an underscore", "a_b", ["a_b here"]],
    ["a backslash is itself", "C:\\temp", ["saved to C:\\temp"]],
    ["ASCII letters match without regard to case", "INVOICE", ["invoice for 2024", "2024: the invoice"]],
    ["other letters only in their exact case", "Ärger", ["Ärger"]],
    ["the lower-case form is another word", "ärger", ["ärger"]],
    ["no terms lists everything", "   ", SEARCHED],
  ])("%s", async (_label, search, expected) => {
    // Each text a second older than the one before, so newest first is the order above.
    await saveTexts(
      SEARCHED,
      SEARCHED.map((_, index) => new Date(Date.UTC(2025, 0, 1) + (SEARCHED.length - index) * 1000).toISOString()),
    );
    const found = await listCaptures(db, search);
    expect(found.map((entry) => entry.plainText)).toEqual(expected);
  });

  it("lists newest first, the higher id first among equal times, up to the limit", async () => {
    const [a, b, c, d] = await saveTexts(["a", "b", "c", "d"], [
      "2025-01-01T00:00:00.000Z",
      "2025-01-02T00:00:00.000Z",
      "2025-01-02T00:00:00.000Z",
      "2024-12-31T23:59:59.999Z",
    ]);
    expect((await listCaptures(db)).map((entry) => entry.id)).toEqual([c, b, a, d]);
    expect((await listCaptures(db, "", false, 2)).map((entry) => entry.id)).toEqual([c, b]);
  });

  it("with the pinned filter gives only pinned entries, newest first", async () => {
    const [a, b, c] = await saveTexts(
      ["a", "b", "c"],
      ["2025-01-01T00:00:00.000Z", "2025-01-02T00:00:00.000Z", "2025-01-03T00:00:00.000Z"],
    );
    await setPinned(db, a, true);
    await setPinned(db, c, true);
    expect((await listCaptures(db, "", true)).map((entry) => entry.id)).toEqual([c, a]);
    await setPinned(db, c, false);
    expect((await listCaptures(db, "", true)).map((entry) => entry.id)).toEqual([a]);
    expect((await listCaptures(db, "b", true)).map((entry) => entry.id)).toEqual([]);
    expect(b).toBeGreaterThan(a);
  });
});

describe("listCaptureItems", () => {
  /** What the list shows of a whole entry, made from the entry itself. */
  const itemOf = (entry: CaptureEntry) => ({
    id: entry.id,
    createdAt: entry.createdAt,
    kind: entry.kind,
    wordCount: entry.wordCount,
    pinned: entry.pinned,
    sourceName: entry.sourceName,
    cleaned: entry.cleaned !== null,
    partCount: entry.parts.length,
    title: captureTitle(entry),
    text: capturePlainText(entry),
  });

  const at = (minute: number) => new Date(Date.UTC(2025, 4, 1, 9, minute)).toISOString();
  const textPartAt = (minute: number, blocks: Part["blocks"]) => {
    const made = part(blocks);
    return { ...made, meta: { ...made.meta, capturedAt: at(minute) } };
  };

  /** Entries whose titles come from every place a title can come from. */
  async function arrangeVaried(): Promise<void> {
    await saveCapture(db, [textPartAt(1, [block("heading", ["Invoice 2024"]), block("paragraph", ["Total due: 50% now"])])], "plain");
    await saveCapture(
      db,
      [
        textPartAt(2, [block("paragraph", ["First area without a heading"])]),
        // Only a part's first heading counts: this one is empty, so the next part gives the title.
        textPartAt(3, [block("heading", [""]), block("heading", ["Not this one"])]),
        textPartAt(4, [block("paragraph", ["intro"]), block("heading", ["Third area", "heading"])]),
      ],
      "markdown",
      "session",
    );
    await saveCapture(db, [textPartAt(5, [block("paragraph", ["Clause one", "a_b and axb"])])], "rich", "document", "contract.pdf");
    await saveCapture(db, [textPartAt(6, [block("heading", ["Ärger im Büro"]), block("paragraph", ["heading"])])], "plain", "document", "notes.docx");
    await saveCapture(db, [textPartAt(7, [block("paragraph", ["", "heading", "INVOICE second line"])])], "plain");
    await saveCapture(db, [textPartAt(8, [block("paragraph", [""])])], "plain");
    await saveCapture(db, [textPartAt(9, [table([["Name", "heading"], ["Ada", "2024"]]), block("code", ["  x = 1"])])], "visual");
    const cleaned = await saveCapture(db, [textPartAt(10, [block("heading", ["Call Ada"]), block("paragraph", ["at 555 0100"])])], "plain");
    await setCleanRecord(db, cleaned, cleanRecord([textPartAt(10, [block("heading", ["Call Person A"]), block("paragraph", ["at [phone]"])])]));
    const cleanedNoHeading = await saveCapture(db, [textPartAt(11, [block("heading", ["Original title"])])], "plain");
    await setCleanRecord(db, cleanedNoHeading, cleanRecord([textPartAt(11, [block("paragraph", ["ärger invoice"])])]));
    const emptyRecord = await saveCapture(db, [textPartAt(12, [block("heading", ["Kept heading"])])], "plain");
    db.raw.run("UPDATE captures SET clean_json = '' WHERE id = ?", [emptyRecord]);
    // Two at one time: the higher id first.
    await saveCapture(db, [textPartAt(12, [block("paragraph", ["same time, invoice"])])], "plain");
    await setPinned(db, 1, true);
    await setPinned(db, 4, true);
    await setPinned(db, cleaned, true);
  }

  it.each<[string, string, boolean]>([
    ["everything", "", false],
    ["ASCII letters in any case", "INVOICE", false],
    ["several terms, in any order", "2024 invoice", false],
    ["a non-ASCII capital only in its case", "Ärger", false],
    ["its lower-case form", "ärger", false],
    ["% as itself", "50%", false],
    ["_ as itself", "a_b", false],
    ["text that is also a block kind", "heading", false],
    ["words only a cleaned version holds", "Person", false],
    ["no match", "nowhere", false],
    ["the pinned ones", "", true],
    ["pinned ones with a term", "invoice", true],
  ])("finds what the whole-entry listing finds, with the same titles and texts: %s", async (_label, search, pinned) => {
    await arrangeVaried();
    const entries = await listCaptures(db, search, pinned);
    const items = await listCaptureItems(db, search, pinned);
    expect(items).toEqual(entries.map(itemOf));
    if (search === "") expect(items.length).toBe(pinned ? 3 : 11);
  });

  it("gives titles from every source a title has", async () => {
    await arrangeVaried();
    const titles = (await listCaptureItems(db)).map((item) => [item.title, item.partCount]);
    expect(titles).toEqual([
      ["same time, invoice", 1],
      ["Kept heading", 1],
      ["ärger invoice", 1],
      ["Call Person A", 1],
      ["Name\theading", 1],
      ["Empty capture", 1],
      ["heading INVOICE second line", 1],
      ["Ärger im Büro", 1],
      ["contract.pdf", 1],
      ["Third area heading", 3],
      ["Invoice 2024", 1],
    ]);
  });

  it("stops at the limit, newest first", async () => {
    await arrangeVaried();
    expect((await listCaptureItems(db, "", false, 2)).map((item) => item.title)).toEqual(["same time, invoice", "Kept heading"]);
  });

  it("fails as a whole on a tree that is not JSON", async () => {
    await saveTexts(["fine"]);
    db.raw.run("UPDATE captures SET tree_json = '[{' WHERE id = 1");
    await expect(listCaptureItems(db)).rejects.toMatchObject({ name: "DatabaseError" });
  });
});

describe("getCaptures", () => {
  it("answers in the order asked, leaving out ids without a row", async () => {
    const ids = await saveTexts(["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]);
    expect(ids[6]).toBe(7);
    await deleteCapture(db, 3);
    expect((await getCaptures(db, [7, 3, 9])).map((entry) => entry.plainText)).toEqual(["seven", "nine"]);
    const before = db.statements.length;
    expect(await getCaptures(db, [])).toEqual([]);
    expect(db.statements.length).toBe(before);
    expect(await getCapture(db, 3)).toBeNull();
  });
});

describe("changing entries", () => {
  it("replaceParts rewrites parts and totals, drops the cleaned version and keeps the rest", async () => {
    const id = await saveCapture(db, [textPart("first area")], "plain", "session");
    await setCleanRecord(db, id, cleanRecord([textPart("[cleaned]")]));
    await setPinned(db, id, true);
    const before = rawRow(id);
    const parts = [textPart("first area"), textPart("second area with more words")];
    await replaceParts(db, id, parts, "visual");
    expect(rawRow(id)).toEqual({
      ...before,
      format: "visual",
      word_count: 7,
      line_count: 2,
      block_count: 2,
      plain_text: "first area\n\nsecond area with more words",
      tree_json: JSON.stringify(parts),
      clean_json: null,
    });
    await expect(replaceParts(db, id, [], "plain")).rejects.toThrow("Nothing to save");
  });

  it("setCleanRecord stores the record's four fields in order, and null clears it", async () => {
    const id = (await saveTexts(["text"]))[0];
    const record = cleanRecord([textPart("clean")]);
    const shuffled = { at: record.at, report: record.report, parts: record.parts, cleaners: record.cleaners };
    await setCleanRecord(db, id, shuffled);
    expect(rawRow(id)?.clean_json).toBe(JSON.stringify(record));
    expect((await getCapture(db, id))?.cleaned).toEqual(record);
    await setCleanRecord(db, id, null);
    expect(rawRow(id)?.clean_json).toBeNull();
  });

  it("delete and restore give back the same row; restoring over a taken id fails", async () => {
    const [id] = await saveTexts(["kept text"]);
    await saveCapture(db, [textPart("Doc")], "rich", "document", "notes.docx");
    await setPinned(db, id, true);
    await setCleanRecord(db, id, cleanRecord([textPart("[hidden]")]));
    const before = rawRow(id);
    const entry = await getCapture(db, id);
    if (!entry) throw new Error("entry missing");

    await deleteCapture(db, id);
    expect(rawRow(id)).toBeUndefined();
    await restoreCapture(db, entry);
    expect(rawRow(id)).toEqual(before);

    await expect(restoreCapture(db, entry)).rejects.toMatchObject({
      name: "DatabaseError",
      message: expect.stringContaining("UNIQUE constraint failed: captures.id"),
    });
    expect(rowCount()).toBe(2);
  });

  it("deleteAllCaptures keeps pinned entries and counts what went", async () => {
    const [a, b, c] = await saveTexts(["a", "b", "c"]);
    await setPinned(db, b, true);
    expect(await deleteAllCaptures(db)).toBe(2);
    expect((await listCaptures(db)).map((entry) => entry.id)).toEqual([b]);
    expect(await deleteAllCaptures(db)).toBe(0);
    expect([a, c].every((id) => rawRow(id) === undefined)).toBe(true);
  });
});

describe("retention", () => {
  const now = Date.parse("2025-03-10T12:00:00.000Z");
  const at = (ms: number) => new Date(now - ms).toISOString();

  it("computes the cutoff in whole 24-hour days, in the stored form", () => {
    expect(retentionCutoff(7, now)).toBe("2025-03-03T12:00:00.000Z");
    expect(retentionCutoff(30, new Date(now))).toBe("2025-02-08T12:00:00.000Z");
  });

  it("removes unpinned entries older than the cutoff, to the millisecond", async () => {
    const [tooOld, exactlySeven, recent, pinnedOld] = await saveTexts(
      ["7 days and 1 ms", "exactly 7 days", "6 days 23 hours", "pinned, a year"],
      [at(7 * DAY + 1), at(7 * DAY), at(6 * DAY + 23 * 3_600_000), at(365 * DAY)],
    );
    await setPinned(db, pinnedOld, true);

    expect(await countExpired(db, 7, now)).toBe(1);
    expect(await sweepExpired(db, 7, now)).toBe(1);
    expect(rawRow(tooOld)).toBeUndefined();
    expect([exactlySeven, recent, pinnedOld].map((id) => rawRow(id) !== undefined)).toEqual([true, true, true]);
    expect(await countExpired(db, 7, now)).toBe(0);
    expect(await sweepExpired(db, 7, now)).toBe(0);
    // With a shorter choice the pinned entry still stays.
    expect(await sweepExpired(db, 1, now + 30 * DAY)).toBe(2);
    expect((await listCaptures(db)).map((entry) => entry.id)).toEqual([pinnedOld]);
  });

  it.each([0, -7, Number.NaN])("with %s days removes nothing and touches no table", async (days) => {
    await saveTexts(["old"], [at(1000 * DAY)]);
    const before = db.statements.length;
    expect(await countExpired(db, days, now)).toBe(0);
    expect(await sweepExpired(db, days, now)).toBe(0);
    expect(db.statements.length).toBe(before);
    expect(rowCount()).toBe(1);
  });
});

describe("reading damaged rows", () => {
  function damage(column: "tree_json" | "clean_json", text: string): number {
    db.raw.run(
      "INSERT INTO captures (created_at, format, word_count, line_count, block_count, os, model_id, model_version, plain_text, tree_json, clean_json) VALUES ('2025-01-01T00:00:00.000Z', 'plain', 1, 1, 1, 'windows', 'm', 'v', 'damaged', ?, ?)",
      column === "tree_json" ? [text, null] : ["[]", text],
    );
    return Number(db.raw.exec("SELECT last_insert_rowid()")[0].values[0][0]);
  }

  it.each<[string, "tree_json" | "clean_json", string, string]>([
    ["a tree that is not JSON", "tree_json", "[{", "its tree_json is not valid JSON"],
    ["a tree that is no list", "tree_json", '{"blocks":[]}', "its tree_json is not a list of parts"],
    ["a cleaned version that is not JSON", "clean_json", "{cleaners:", "its clean_json is not valid JSON"],
    ["a cleaned version that is no record", "clean_json", "[1]", "its clean_json is not a clean record"],
  ])("%s fails the whole read and writes nothing", async (_label, column, text, why) => {
    await saveTexts(["fine"]);
    const id = damage(column, text);
    const stored = rawRow(id);
    const from = db.statements.length;
    const message = `Timeline entry ${id} could not be read: ${why}`;
    await expect(getCapture(db, id)).rejects.toMatchObject({ name: "StoreError", message });
    await expect(listCaptures(db)).rejects.toThrow(message);
    await expect(getCaptures(db, [1, id])).rejects.toThrow(message);
    expect(rawRow(id)).toEqual(stored);
    expect(rowCount()).toBe(2);
    expect(db.statements.slice(from).every((statement) => statement.query.startsWith("SELECT "))).toBe(true);
  });

  it("an empty cleaned version reads as none", async () => {
    const id = damage("clean_json", "");
    expect((await getCapture(db, id))?.cleaned).toBeNull();
  });
});

describe("statements", () => {
  it("are the ones the other windows and older releases share", async () => {
    const [id] = await saveTexts(["x"]);
    const entry = await getCapture(db, id);
    if (!entry) throw new Error("entry missing");
    const cases: [() => Promise<unknown>, string][] = [
      [
        () => saveCapture(db, [textPart("y")], "plain"),
        "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, model_id, model_version, plain_text, tree_json, source_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      ],
      [() => getCapture(db, id), "SELECT * FROM captures WHERE id = ?"],
      [() => getCaptures(db, [3, 1, 2]), "SELECT * FROM captures WHERE id IN (?,?,?)"],
      [() => listCaptures(db), "SELECT * FROM captures ORDER BY created_at DESC, id DESC LIMIT ?"],
      [
        () => listCaptures(db, "a b", true, 5),
        "SELECT * FROM captures WHERE plain_text LIKE ? ESCAPE '\\' AND plain_text LIKE ? ESCAPE '\\' AND pinned = 1 ORDER BY created_at DESC, id DESC LIMIT ?",
      ],
      [() => setCleanRecord(db, id, null), "UPDATE captures SET clean_json = ? WHERE id = ?"],
      [
        () => replaceParts(db, id, [textPart("z")], "plain"),
        "UPDATE captures SET format = ?, word_count = ?, line_count = ?, block_count = ?, plain_text = ?, tree_json = ?, clean_json = NULL WHERE id = ?",
      ],
      [() => setPinned(db, id, true), "UPDATE captures SET pinned = ? WHERE id = ?"],
      [() => deleteCapture(db, id), "DELETE FROM captures WHERE id = ?"],
      [
        () => restoreCapture(db, entry),
        "INSERT INTO captures (id, created_at, kind, format, word_count, line_count, block_count, os, model_id, model_version, plain_text, tree_json, pinned, source_name, clean_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      ],
      [() => deleteAllCaptures(db), "DELETE FROM captures WHERE pinned = 0"],
      [() => countExpired(db, 7), "SELECT COUNT(*) AS n FROM captures WHERE created_at < ? AND pinned = 0"],
      [() => sweepExpired(db, 7), "DELETE FROM captures WHERE created_at < ? AND pinned = 0"],
    ];
    for (const [operation, query] of cases) {
      await operation();
      expect(db.statements.at(-1)?.query).toBe(query);
    }
    expect(db.statements.find((statement) => statement.query.includes("LIKE"))?.values).toEqual(["%a%", "%b%", 5]);
  });
});
