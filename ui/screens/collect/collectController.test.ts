import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastQueue } from "../../components/toasts";
import type { ModelRequest } from "../../structuring/modelRequest";
import type { FormatId, Part } from "../../shared/types";
import { getCapture } from "../../store/captures";
import { DatabaseError, type Database } from "../../store/database";
import { writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, part } from "../../structuring/testing";
import { areaView, CollectController } from "./collectController";
import type { CollectDeps } from "./deps";

// Built from pieces: it only has to look like a token to the detectors.
const FAKE_TOKEN = ["gh", "p_", "FakeToken".repeat(4)].join("");

let db: TestDatabase;

function area(title: string, text: string, capturedAt = "2025-01-02T03:04:05.678Z"): Part {
  const made = part([block("heading", [title], { level: 1 }), block("paragraph", [text])]);
  return { ...made, meta: { ...made.meta, capturedAt } };
}

const ALPHA = area("Alpha", "First area text.", "2025-01-02T03:00:00.000Z");
const BRAVO = area("Bravo", "Second area text.", "2025-01-02T03:01:00.000Z");
const CHARLIE = area("Charlie", `Third area with ${FAKE_TOKEN} in it.`, "2025-01-02T03:02:00.000Z");

/** The model as the secrets cleaner's finder meets it: it never finds anything more. */
const finderFindsNothing = vi.fn(async (_request: ModelRequest) => JSON.stringify({ found: [] }) + "\n[end of text]");

function collectWith(overrides: Partial<CollectDeps> = {}, database: Database = db) {
  const clipboard = { writeText: vi.fn(async (_text: string) => null), writeHtml: vi.fn(async (_html: string, _text: string) => null) };
  const startCapture = vi.fn(async () => null);
  const closeWindow = vi.fn(async () => null);
  const emit = vi.fn();
  const deps: CollectDeps = {
    host: { appInfo: async () => ({ version: "0.1.0", os: "linux" }), startCapture, closeWindow },
    openDatabase: async () => database,
    runModel: finderFindsNothing,
    clipboard,
    emit,
    onCollectRegion: () => () => undefined,
    onCollectShortcut: () => () => undefined,
    report: vi.fn(),
    now: () => new Date("2025-01-02T04:00:00.000Z"),
    ...overrides,
  };
  const controller = new CollectController(deps);
  controller.start();
  return { controller, clipboard, startCapture, closeWindow, emit, deps };
}

async function opened(controller: CollectController) {
  await vi.waitFor(() => expect(controller.getState().opened).toBe(true));
}

/** Every stored session row: id, created_at, counts, the titles of its parts in order and whether it is cleaned. */
function sessions() {
  const result = db.raw.exec(
    "SELECT id, kind, created_at, format, word_count, line_count, block_count, tree_json, clean_json FROM captures ORDER BY id",
  );
  return (result[0]?.values ?? []).map(([id, kind, createdAt, format, words, lines, blocks, tree, clean]) => ({
    id,
    kind,
    createdAt,
    format,
    counts: [words, lines, blocks],
    titles: (JSON.parse(String(tree)) as Part[]).map((p) => areaView(p).title),
    cleaned: clean !== null,
  }));
}

const lastToast = () => toastQueue.snapshot().at(-1);

beforeEach(async () => {
  db = await openTestDatabase();
  finderFindsNothing.mockClear();
});

afterEach(() => toastQueue.clear());

describe("CollectController opening", () => {
  it("reads the settings and starts one collect capture, however often it is started", async () => {
    await writeSetting(db, "defaultFormat", "markdown");
    await writeSetting(db, "collectShortcut", "Control+Alt+K");
    const { controller, startCapture } = collectWith();
    controller.start();
    await opened(controller);
    await vi.waitFor(() => expect(startCapture).toHaveBeenCalledWith("collect"));
    expect(startCapture).toHaveBeenCalledTimes(1);
    expect(controller.getState()).toMatchObject({ format: "markdown", shortcut: "Control+Alt+K", parts: [] });
  });

  it("shows a failure to start the capture as an error toast", async () => {
    const { controller } = collectWith({
      host: { appInfo: async () => ({ version: "0.1.0", os: "linux" }), startCapture: async () => Promise.reject("No display found"), closeWindow: async () => null },
    });
    await opened(controller);
    await vi.waitFor(() => expect(lastToast()).toMatchObject({ text: "No display found", tone: "err" }));
  });
});

describe("CollectController session writes", () => {
  it("keeps writes in order when areas arrive faster than the store answers", async () => {
    // Every statement waits until the test lets it through; at most one may be in flight.
    const gates: (() => void)[] = [];
    let inFlight = 0;
    let most = 0;
    const slow = <T>(work: () => Promise<T>): Promise<T> =>
      new Promise<void>((resolve) => gates.push(resolve)).then(async () => {
        inFlight += 1;
        most = Math.max(most, inFlight);
        try {
          return await work();
        } finally {
          inFlight -= 1;
        }
      });
    const slowDb: Database = {
      select: (query, values) => slow(() => db.select(query, values)),
      execute: (query, values) => slow(() => db.execute(query, values)),
    };
    const { controller, emit } = collectWith({}, slowDb);
    const release = setInterval(() => gates.shift()?.(), 1);
    try {
      const arrivals = [controller.add(ALPHA), controller.add(BRAVO), controller.add(CHARLIE)];
      expect(controller.getState().parts.map((p) => areaView(p).title)).toEqual(["Alpha", "Bravo", "Charlie"]);
      await Promise.all(arrivals);
    } finally {
      clearInterval(release);
    }

    expect(most).toBe(1);
    const writes = db.statements.filter((s) => /^(INSERT|UPDATE|DELETE) .*captures/.test(s.query)).map((s) => s.query.split(" ")[0]);
    expect(writes).toEqual(["INSERT", "UPDATE", "UPDATE"]);
    expect(sessions()).toMatchObject([{ kind: "session", titles: ["Alpha", "Bravo", "Charlie"] }]);
    expect(emit.mock.calls.filter(([name]) => name === "captures-changed")).toHaveLength(3);
  });

  it("rewrites the same entry as areas are moved and removed, and deletes it when the last goes", async () => {
    const { controller } = collectWith();
    await controller.add(ALPHA);
    const [first] = sessions();
    expect(first).toMatchObject({ kind: "session", createdAt: ALPHA.meta.capturedAt, titles: ["Alpha"] });

    await controller.add(BRAVO);
    expect(sessions()).toEqual([
      { ...first, counts: [ALPHA.meta.wordCount + BRAVO.meta.wordCount, 4, 4], titles: ["Alpha", "Bravo"] },
    ]);

    await controller.move(1, -1);
    expect(sessions()).toMatchObject([{ id: first.id, titles: ["Bravo", "Alpha"], createdAt: ALPHA.meta.capturedAt }]);
    await controller.move(0, -1); // past the top: nothing changes
    await controller.remove(1);
    expect(sessions()).toMatchObject([{ id: first.id, titles: ["Bravo"], createdAt: ALPHA.meta.capturedAt }]);

    await controller.remove(0);
    expect(sessions()).toEqual([]);
    await controller.add(CHARLIE);
    const [again] = sessions();
    expect(again.id).not.toBe(first.id);
    expect(again.titles).toEqual(["Charlie"]);
  });

  it("saves the session anew when its entry was deleted from the timeline meanwhile", async () => {
    const { controller } = collectWith();
    await controller.add(ALPHA);
    const [{ id }] = sessions();
    db.raw.run("DELETE FROM captures WHERE id = ?", [id as number]);
    await controller.add(BRAVO);
    expect(sessions()).toMatchObject([{ titles: ["Alpha", "Bravo"] }]);
    expect(sessions()[0].id).not.toBe(id);
  });

  it("tells a failed write, keeps the list, and writes everything with the next change", async () => {
    let failNext = false;
    const flaky: Database = {
      select: (query, values) => db.select(query, values),
      execute: (query, values) => {
        if (failNext && query.startsWith("UPDATE")) {
          failNext = false;
          return Promise.reject(new DatabaseError("database is locked"));
        }
        return db.execute(query, values);
      },
    };
    const { controller } = collectWith({}, flaky);
    await controller.add(ALPHA);
    failNext = true;
    await controller.add(BRAVO);
    expect(lastToast()).toMatchObject({ tone: "err", text: "Couldn't save the session: database is locked" });
    expect(controller.getState()).toMatchObject({ unsaved: true });
    expect(controller.getState().parts).toHaveLength(2);
    expect(sessions()).toMatchObject([{ titles: ["Alpha"] }]);

    await controller.add(CHARLIE);
    expect(controller.getState().unsaved).toBe(false);
    expect(sessions()).toMatchObject([{ titles: ["Alpha", "Bravo", "Charlie"] }]);
  });

  it("changes the entry's format with the window's and drops its cleaned version", async () => {
    const { controller } = collectWith();
    await opened(controller);
    await controller.add(ALPHA);
    await controller.add(BRAVO);
    controller.chooseCleaners(["secrets"]);
    await controller.copyAll();
    expect(sessions()).toMatchObject([{ format: "plain", cleaned: true }]);

    await controller.setFormat("markdown");
    expect(sessions()).toMatchObject([{ format: "markdown", cleaned: false, titles: ["Alpha", "Bravo"] }]);
  });

  it("ignores a payload that is not a part, and reports it", async () => {
    const { controller, deps } = collectWith();
    await controller.add({ blocks: "nope" });
    expect(controller.getState().parts).toEqual([]);
    expect(deps.report).toHaveBeenCalled();
  });
});

describe("CollectController copying", () => {
  const joined = "Alpha\n\nFirst area text.\n\nBravo\n\nSecond area text.\n\nCharlie\n\nThird area with";

  it.each<[FormatId, string[], string]>([
    ["plain", [], "Copied 3 areas as plain text"],
    ["markdown", [], "Copied 3 areas as Markdown"],
    ["plain", ["secrets"], "Cleaned and copied 3 areas as plain text"],
  ])("in %s with cleaners %j: toast '%s'", async (format, cleaners, toast) => {
    await writeSetting(db, "cleaners", cleaners);
    const { controller, clipboard } = collectWith();
    await opened(controller);
    await controller.setFormat(format);
    await Promise.all([controller.add(ALPHA), controller.add(BRAVO), controller.add(CHARLIE)]);

    await controller.copyAll();

    expect(lastToast()).toMatchObject({ text: toast, tone: "ok" });
    const text = String(clipboard.writeText.mock.calls.at(-1)?.[0]);
    if (format === "plain") expect(text.startsWith(joined)).toBe(true);
    else expect(text).toContain("# Alpha");
    expect(text.includes("FakeTokenFakeToken")).toBe(cleaners.length === 0);
    const [stored] = sessions();
    expect(stored.cleaned).toBe(cleaners.length > 0);
    const entry = await getCapture(db, stored.id as number);
    if (cleaners.length > 0) expect(entry?.cleaned?.parts).toHaveLength(3);
  });

  it("copies nothing and shows nothing when the cleaning run is stopped", async () => {
    await writeSetting(db, "cleaners", ["secrets"]);
    let answer: (() => void) | null = null;
    const runModel = vi.fn(
      (_request: ModelRequest) =>
        new Promise<string>((resolve) => {
          answer = () => resolve(JSON.stringify({ found: [] }));
        }),
    );
    const { controller, clipboard } = collectWith({ runModel });
    await opened(controller);
    await controller.add(ALPHA);
    const copying = controller.copyAll();
    await vi.waitFor(() => expect(answer).not.toBeNull());
    expect(controller.cleaning.getState().progress).not.toBeNull();
    controller.copyAll(); // ignored while cleaning runs
    controller.cleaning.stop();
    answer!();
    await copying;

    expect(clipboard.writeText).not.toHaveBeenCalled();
    expect(clipboard.writeHtml).not.toHaveBeenCalled();
    expect(toastQueue.snapshot()).toEqual([]);
    expect(controller.cleaning.getState().progress).toBeNull();
    expect(sessions()).toMatchObject([{ cleaned: false }]);
  });

  it("shows a cleaning failure and a refused clipboard as error toasts", async () => {
    await writeSetting(db, "cleaners", ["secrets"]);
    const failing = vi.fn(async () => Promise.reject("The model could not be run"));
    const { controller } = collectWith({ runModel: failing });
    await opened(controller);
    await controller.add(CHARLIE);
    await controller.copyAll();
    expect(lastToast()).toMatchObject({ tone: "err", text: "The model could not be run" });

    controller.chooseCleaners([]);
    const refusing = { writeText: async () => Promise.reject("no owner"), writeHtml: async () => Promise.reject("no owner") };
    const second = collectWith({ clipboard: refusing });
    await opened(second.controller);
    await second.controller.add(ALPHA);
    await second.controller.copyAll();
    expect(lastToast()).toMatchObject({ tone: "err", text: "The clipboard refused the copy: no owner" });
  });
});

describe("CollectController discarding", () => {
  it("deletes the session entry, then closes the window", async () => {
    const { controller, closeWindow } = collectWith();
    await controller.add(ALPHA);
    await controller.add(BRAVO);
    controller.askDiscard();
    expect(controller.getState().discardAsked).toBe(true);
    await controller.discard();
    expect(sessions()).toEqual([]);
    expect(closeWindow).toHaveBeenCalledWith("collect");
    expect(controller.getState()).toMatchObject({ discardAsked: false, parts: [] });
  });

  it("keeps the window open with its areas and the failure when the entry cannot be deleted", async () => {
    let refuseDelete = true;
    const locked: Database = {
      select: (query, values) => db.select(query, values),
      execute: (query, values) =>
        refuseDelete && query.startsWith("DELETE") ? Promise.reject(new DatabaseError("database is locked")) : db.execute(query, values),
    };
    const { controller, closeWindow } = collectWith({}, locked);
    await controller.add(ALPHA);
    await controller.add(BRAVO);
    controller.askDiscard();
    await controller.discard();

    expect(closeWindow).not.toHaveBeenCalled();
    expect(lastToast()).toMatchObject({ tone: "err", text: "Couldn't save the session: database is locked" });
    expect(controller.getState().parts).toEqual([ALPHA, BRAVO]);
    expect(sessions()).toMatchObject([{ titles: ["Alpha", "Bravo"] }]);

    // Asked again once the database answers, the discard goes through.
    refuseDelete = false;
    controller.askDiscard();
    await controller.discard();
    expect(sessions()).toEqual([]);
    expect(closeWindow).toHaveBeenCalledWith("collect");
  });
});
