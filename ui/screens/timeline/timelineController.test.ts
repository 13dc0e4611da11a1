import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastQueue } from "../../components/toasts";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Part } from "../../shared/types";
import { getCapture, saveCapture, setCleanRecord } from "../../store/captures";
import type { Database } from "../../store/database";
import { writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, cleanRecord, part } from "../../structuring/testing";
import type { TimelineDeps } from "./deps";
import { SEARCH_PAUSE_MS, TimelineController } from "./timelineController";

let db: TestDatabase;

/** A wait that runs only when the test says so, and remembers for how long it was asked. */
function manualWait() {
  const pending: { task: () => void; ms: number; cancelled: boolean }[] = [];
  const wait = (task: () => void, ms: number) => {
    const entry = { task, ms, cancelled: false };
    pending.push(entry);
    return () => {
      entry.cancelled = true;
    };
  };
  const live = () => pending.filter((entry) => !entry.cancelled);
  const runAll = () => {
    for (const entry of live()) {
      entry.cancelled = true;
      entry.task();
    }
  };
  return { wait, live, runAll };
}

function recordingClipboard(): ClipboardWriter & { texts: string[] } {
  const texts: string[] = [];
  return {
    texts,
    writeText: async (text) => void texts.push(text),
    writeHtml: async (_html, text) => void texts.push(text),
  };
}

function controllerWith(overrides: Partial<TimelineDeps> = {}, select: number | null = null) {
  const clipboard = recordingClipboard();
  const capturesChanged = vi.fn();
  const deps: TimelineDeps = {
    host: { appInfo: async () => ({ version: "0.1.0", os: "linux" }), startCapture: async () => null },
    openDatabase: async () => db,
    clipboard,
    capturesChanged,
    onCapturesChanged: () => () => undefined,
    report: (reason) => {
      throw reason;
    },
    wait: manualWait().wait,
    ...overrides,
  };
  return { controller: new TimelineController(deps, select), clipboard, capturesChanged };
}

const minutesAgo = (minutes: number) => new Date(Date.now() - minutes * 60_000).toISOString();

function textPart(text: string, capturedAt: string): Part {
  const made = part([block("paragraph", [text])]);
  return { ...made, meta: { ...made.meta, capturedAt } };
}

/** Saves entries oldest first, so that the list shows them in the reverse order. */
async function saveAll(texts: readonly string[]): Promise<number[]> {
  const ids: number[] = [];
  for (const [index, text] of texts.entries()) {
    ids.push(await saveCapture(db, [textPart(text, minutesAgo(texts.length - index))], "plain"));
  }
  return ids;
}

const listed = (controller: TimelineController) => controller.getState().items?.map((item) => item.text);
const listQueries = () => db.statements.filter((statement) => statement.query.includes("json_array_length"));
const toastTexts = () => toastQueue.snapshot().map((toast) => toast.text);

beforeEach(async () => {
  db = await openTestDatabase();
});

afterEach(() => {
  toastQueue.clear();
});

describe("loading the list", () => {
  it("waits for a pause in typing, and a newer change cancels the pending load", async () => {
    await saveAll(["alpha one", "alpha two", "beta"]);
    const clock = manualWait();
    const { controller } = controllerWith({ wait: clock.wait });
    await controller.open();
    expect(listed(controller)).toEqual(["beta", "alpha two", "alpha one"]);
    const loads = listQueries().length;

    controller.setSearch("alp");
    controller.setSearch("alpha");
    controller.setSearch("alpha t");
    expect(clock.live().map((entry) => entry.ms)).toEqual([SEARCH_PAUSE_MS]);
    expect(listQueries().length).toBe(loads);
    clock.runAll();
    await vi.waitFor(() => expect(listed(controller)).toEqual(["alpha two"]));
    expect(listQueries().slice(loads).map((statement) => statement.values)).toEqual([["%alpha%", "%t%", 500]]);

    // Emptying the search, or the filter without search text, loads at once.
    controller.setSearch("");
    expect(clock.live()).toEqual([]);
    await vi.waitFor(() => expect(listed(controller)).toEqual(["beta", "alpha two", "alpha one"]));
    controller.setShow("pinned");
    await vi.waitFor(() => expect(listed(controller)).toEqual([]));
    expect(clock.live()).toEqual([]);
  });

  it("drops a load that a newer change overtook while it ran", async () => {
    await saveAll(["alpha", "beta"]);
    let hold: (() => void) | null = null;
    // The database answers the search for "alpha" only once the test lets it.
    const slow: Database = {
      execute: (query, values) => db.execute(query, values),
      select: async (query, values) => {
        if (values?.[0] === "%alpha%") await new Promise<void>((resume) => (hold = resume));
        return db.select(query, values);
      },
    };
    const clock = manualWait();
    const { controller } = controllerWith({ openDatabase: async () => slow, wait: clock.wait });
    await controller.open();
    controller.setSearch("alpha");
    clock.runAll();
    await vi.waitFor(() => expect(hold).not.toBeNull());
    // The answer for "alpha" arrives while "beta" waits for its pause: it is not shown.
    controller.setSearch("beta");
    hold!();
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(listed(controller)).toEqual(["beta", "alpha"]);
    clock.runAll();
    await vi.waitFor(() => expect(listed(controller)).toEqual(["beta"]));
  });

  it("keeps the previous list when a load fails, and says why", async () => {
    await saveAll(["kept"]);
    let fail = false;
    const failing: Database = {
      execute: (query, values) => db.execute(query, values),
      select: async (query, values) => {
        if (fail) throw new Error("database is locked");
        return db.select(query, values);
      },
    };
    const { controller } = controllerWith({ openDatabase: async () => failing });
    await controller.open();
    fail = true;
    await controller.reload();
    expect(controller.getState()).toMatchObject({ loadError: "database is locked" });
    expect(listed(controller)).toEqual(["kept"]);
    fail = false;
    await controller.reload();
    expect(controller.getState().loadError).toBeNull();
  });

  it("opens with the settings' format and the route's entry, or the first when it is not listed", async () => {
    const [, second] = await saveAll(["one", "two", "three"]);
    await writeSetting(db, "defaultFormat", "markdown");
    const routed = controllerWith({}, second).controller;
    await routed.open();
    expect(routed.getState()).toMatchObject({ selected: [second], format: "markdown", shortcut: "Control+Shift+G" });
    const stale = controllerWith({}, 999).controller;
    await stale.open();
    expect(stale.getState().selected).toEqual([3]);
  });
});

describe("delete and undo", () => {
  it.each<[string, (ids: number[]) => number[], (ids: number[]) => number[], string]>([
    ["the top entry of three", (ids) => [ids[2]], (ids) => [ids[1]], "Capture deleted"],
    ["the bottom entry", (ids) => [ids[0]], (ids) => [ids[1]], "Capture deleted"],
    ["two of three", (ids) => [ids[2], ids[1]], (ids) => [ids[0]], "2 captures deleted"],
  ])("deleting %s selects the next one; Undo brings the same ids back and selects them", async (_label, pick, next, toast) => {
    const ids = await saveAll(["oldest", "middle", "newest"]);
    await setCleanRecord(db, ids[1], cleanRecord([textPart("[cleaned middle]", minutesAgo(2))]));
    const before = await Promise.all(ids.map((id) => getCapture(db, id)));
    const { controller, capturesChanged } = controllerWith();
    await controller.open();
    const chosen = pick(ids);
    for (const [index, id] of chosen.entries()) controller.clickRow(id, { range: false, toggle: index > 0 });

    await controller.deleteSelection();
    expect(controller.getState().items?.map((item) => item.id)).toEqual(ids.filter((id) => !chosen.includes(id)).reverse());
    expect(controller.getState().selected).toEqual(next(ids));
    expect(capturesChanged).toHaveBeenCalledTimes(1);
    const [shown] = toastQueue.snapshot();
    expect(shown).toMatchObject({ text: toast, tone: "info", action: { label: "Undo" } });

    toastQueue.press(shown.id);
    await vi.waitFor(() => expect(controller.getState().items?.length).toBe(3));
    expect([...controller.getState().selected].sort()).toEqual([...chosen].sort());
    expect(await Promise.all(ids.map((id) => getCapture(db, id)))).toEqual(before);
    expect(capturesChanged).toHaveBeenCalledTimes(2);
  });

  it("deleting the last entry selects nothing", async () => {
    await saveAll(["only"]);
    const { controller } = controllerWith();
    await controller.open();
    await controller.deleteSelection();
    expect(controller.getState()).toMatchObject({ items: [], selected: [] });
  });
});

describe("pin and copy", () => {
  it("pins and unpins the single entry, with the toasts that say so", async () => {
    const [id] = await saveAll(["keep me"]);
    const { controller, capturesChanged } = controllerWith();
    await controller.open();
    await controller.togglePin();
    expect((await getCapture(db, id))?.pinned).toBe(true);
    expect(controller.getState().items?.[0].pinned).toBe(true);
    await controller.togglePin();
    expect((await getCapture(db, id))?.pinned).toBe(false);
    expect(toastTexts()).toEqual(["Pinned. It stays whatever your retention setting.", "Unpinned"]);
    expect(capturesChanged).not.toHaveBeenCalled();
  });

  it("copies the selection newest first, read afresh, and counts it in the toast", async () => {
    const ids = await saveAll(["first text", "second text", "third text"]);
    const { controller, clipboard } = controllerWith();
    await controller.open();
    controller.selectAll();
    // Changed in another window after the list was read: the copy has the new text.
    await setCleanRecord(db, ids[0], cleanRecord([textPart("first, cleaned", minutesAgo(3))]));
    await controller.copy();
    expect(clipboard.texts).toEqual(["third text\n\nsecond text\n\nfirst, cleaned"]);
    expect(toastTexts().at(-1)).toBe("Copied 3 captures as plain text");

    controller.setVersion("original");
    controller.setFormat("markdown");
    controller.clickRow(ids[0], { range: false, toggle: false });
    await controller.copy();
    expect(clipboard.texts.at(-1)).toBe("first text");
    expect(toastTexts().at(-1)).toBe("Copied as Markdown");
  });

  it("says what the clipboard refused", async () => {
    await saveAll(["text"]);
    const refusing: ClipboardWriter = { writeText: () => Promise.reject("no owner"), writeHtml: () => Promise.reject("no owner") };
    const { controller } = controllerWith({ clipboard: refusing });
    await controller.open();
    await controller.copy();
    expect(toastQueue.snapshot().at(-1)).toMatchObject({ tone: "err", text: "The clipboard refused the copy: no owner" });
  });
});
