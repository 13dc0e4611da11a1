import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost } from "../../bridge/fakeHost";
import { DatabaseError } from "../../store/database";
import { getCapture } from "../../store/captures";
import { writeSetting } from "../../store/settings";
import { NOTE_NO_REGION, NOTE_OTHER_DISPLAY, NOTE_TOO_SMALL } from "./overlayState";
import { openOverlay } from "./opening";
import { hostOverlayDeps } from "./deps";
import { COPIED_NOT_KEPT, HAND_OVER_FAILURE, NOT_KEPT_NOT_CLEANED, runPipeline, selectionToRead } from "./pipeline";
import { overlayHarness, READY, RECOGNISED } from "./testHarness";

const view = { width: 1280, height: 800 };
const selection = { x: 100, y: 120, w: 400, h: 160 };

describe("selectionToRead", () => {
  it("turns a selection under 8 pixels into the note, and reads only what is on the page", () => {
    expect(selectionToRead({ x: 10, y: 10, w: 7, h: 100 }, view)).toEqual({ note: NOTE_TOO_SMALL });
    expect(selectionToRead({ x: 10, y: 10, w: 100, h: 7.5 }, view)).toEqual({ note: NOTE_TOO_SMALL });
    expect(selectionToRead({ x: 10, y: 10, w: 8, h: 8 }, view)).toEqual({ selection: { x: 10, y: 10, w: 8, h: 8 } });
    expect(selectionToRead({ x: -40, y: 700, w: 100, h: 200 }, view)).toEqual({ selection: { x: 0, y: 700, w: 60, h: 100 } });
    expect(selectionToRead({ x: 1275, y: 0, w: 100, h: 100 }, view)).toEqual({ note: NOTE_TOO_SMALL });
  });
});

describe("runPipeline for a single capture", () => {
  it("remembers the region, saves the entry, copies it in the default format and opens the panel", async () => {
    const h = await overlayHarness();
    await writeSetting(h.db, "defaultFormat", "markdown");

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.jsonSetting("lastRegion")).toEqual({ x: 100, y: 120, w: 400, h: 160, viewW: 1280, viewH: 800 });
    expect(h.host.captureSelection).toHaveBeenCalledWith({ x: 100, y: 120, w: 400, h: 160, viewWidth: 1280 });
    const saved = await getCapture(h.db, 1);
    expect(saved).toMatchObject({ kind: "capture", format: "markdown", os: "linux", modelId: READY.id, modelVersion: READY.version });
    expect(saved?.plainText).toBe("Quarterly report\n\nRevenue grew by four percent.");
    expect(h.clipboard.writeText).toHaveBeenCalledWith("# Quarterly report\n\nRevenue grew by four percent.");
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "copied", message: null });
    expect(h.host.showPanel).toHaveBeenCalledWith(1, selection);
    expect(h.log.slice(-3)).toEqual(["clipboard", "captures-changed", "show_panel"]);
    expect(h.host.closeOverlay).not.toHaveBeenCalled();
  });

  it("keeps the entry and opens the panel when the clipboard refuses the copy", async () => {
    const h = await overlayHarness();
    h.clipboard.writeText.mockRejectedValue("the clipboard is busy");

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.captureCount()).toBe(1);
    expect(h.jsonSetting("lastAutoCopy")).toEqual({
      id: 1,
      auto: "clipboard",
      message: "The clipboard refused the copy: the clipboard is busy",
    });
    expect(h.log.slice(-2)).toEqual(["captures-changed", "show_panel"]);
  });

  it("copies the text all the same when the disk is too full to keep it, and opens no panel", async () => {
    for (const cleaners of [[], ["secrets"]]) {
      const h = await overlayHarness();
      await writeSetting(h.db, "defaultFormat", "markdown");
      await writeSetting(h.db, "cleaners", cleaners);
      // Every write fails as SQLite does on a full disk; reads still work.
      h.deps.openDatabase = async () => ({
        select: h.db.select.bind(h.db),
        execute: () => Promise.reject(new DatabaseError("Database error: database or disk is full", null, "disk_full")),
      });

      const shown = await runPipeline(selection, view, "single", READY, h.deps);

      expect(h.captureCount()).toBe(0);
      expect(h.host.showPanel).not.toHaveBeenCalled();
      // The panel of an earlier capture would still say what it copied then.
      expect(h.host.closeWindow).toHaveBeenCalledWith("panel");
      expect(h.deps.report).not.toHaveBeenCalled();
      if (cleaners.length === 0) {
        expect(shown).toEqual(COPIED_NOT_KEPT);
        expect(h.clipboard.writeText).toHaveBeenCalledWith("# Quarterly report\n\nRevenue grew by four percent.");
      } else {
        // The cleaners the user chose could not run, so the raw text is not copied.
        expect(shown).toEqual(NOT_KEPT_NOT_CLEANED);
        expect(h.clipboard.writeText).not.toHaveBeenCalled();
      }
    }
  });

  it("leaves the copy to the panel when cleaners are chosen", async () => {
    const h = await overlayHarness();
    await writeSetting(h.db, "cleaners", ["secrets"]);

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.clipboard.writeText).not.toHaveBeenCalled();
    expect(h.clipboard.writeHtml).not.toHaveBeenCalled();
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "cleaning", message: null });
    expect(h.host.showPanel).toHaveBeenCalledWith(1, selection);
  });

  it("says error, and copies nothing, when the saved entry cannot be read back", async () => {
    const h = await overlayHarness();
    const select = h.db.select.bind(h.db);
    h.deps.openDatabase = async () => ({
      ...h.db,
      select: (query: string, values?: readonly (string | number | boolean | null)[]) =>
        query === "SELECT * FROM captures WHERE id = ?" ? Promise.resolve([]) : select(query, values),
    }) as typeof h.db;

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.captureCount()).toBe(1);
    expect(h.clipboard.writeText).not.toHaveBeenCalled();
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "error", message: null });
    expect(h.host.showPanel).toHaveBeenCalled();
  });
});

describe("runPipeline copying the layout draft at once", () => {
  it("copies the draft without waiting for the model and hands the model's check to the background page", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    await writeSetting(h.db, "defaultFormat", "markdown");

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.deps.runModel).not.toHaveBeenCalled();
    const saved = await getCapture(h.db, 1);
    expect(saved).toMatchObject({ format: "markdown", modelId: READY.id, plainText: "Quarterly report\n\nRevenue grew by four percent." });
    // The draft's own reading of the heading, not the model's (the scripted answer says h1).
    expect(h.clipboard.writeText).toHaveBeenCalledWith("## Quarterly report\n\nRevenue grew by four percent.");
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "draft", message: null });
    // The check gets every recognised line, the draft as saved and the copy it may replace.
    expect(h.checks).toEqual([
      {
        id: 1,
        lines: RECOGNISED.lines.map((line, id) => ({ id, ...line })),
        draft: saved?.parts[0],
        os: "linux",
        model: { id: READY.id, version: READY.version },
        format: "markdown",
        copied: 1,
      },
    ]);
    expect(h.log.slice(-4)).toEqual(["clipboard", "layout-check", "captures-changed", "show_panel"]);
  });

  it("still has the draft checked when the clipboard refused it, but with no copy to replace", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    h.clipboard.writeText.mockRejectedValue("the clipboard is busy");

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.jsonSetting("lastAutoCopy")).toMatchObject({ auto: "clipboard", message: "The clipboard refused the copy: the clipboard is busy" });
    expect(h.checks.map((check) => check.copied)).toEqual([null]);
  });

  it("marks the check failed when the background page is not there to take it", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    vi.mocked(h.deps.requestLayoutCheck).mockResolvedValue(false);

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.jsonSetting("layoutCheck")).toEqual({ id: 1, outcome: "failed" });
    expect(h.clipboard.writeText).toHaveBeenCalledOnce();
  });

  it("without a ready model copies the draft alone and asks for no check", async () => {
    const h = await overlayHarness({ copyAtOnce: true });

    expect(await runPipeline(selection, view, "single", null, h.deps)).toBeNull();

    expect(h.deps.runModel).not.toHaveBeenCalled();
    expect(await getCapture(h.db, 1)).toMatchObject({ modelId: "layout-draft" });
    expect(h.clipboard.writeText).toHaveBeenCalledWith("Quarterly report\n\nRevenue grew by four percent.");
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "draft-only", message: null });
    expect(h.checks).toEqual([]);
    expect(h.host.showPanel).toHaveBeenCalledWith(1, selection);
  });

  it("with cleaners chosen waits for the model and copies nothing before cleaning", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    await writeSetting(h.db, "cleaners", ["secrets"]);

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.deps.runModel).toHaveBeenCalledOnce();
    expect(h.clipboard.writeText).not.toHaveBeenCalled();
    expect(h.clipboard.writeHtml).not.toHaveBeenCalled();
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "cleaning", message: null });
    expect(h.checks).toEqual([]);
    // Without a model the cleaners cannot run: the overlay asks for the model instead.
    expect(await runPipeline(selection, view, "single", null, h.deps)).toMatchObject({ headline: "One more step" });
    expect(h.captureCount()).toBe(1);
  });

  it("turned off, waits for the model's layout and copies it once, as before", async () => {
    const h = await overlayHarness();

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.deps.runModel).toHaveBeenCalledOnce();
    expect(h.clipboard.writeText).toHaveBeenCalledOnce();
    expect(h.jsonSetting("lastAutoCopy")).toEqual({ id: 1, auto: "copied", message: null });
    expect(h.checks).toEqual([]);
    expect(h.jsonSetting("layoutCheck")).toBeUndefined();
  });

  it("copies the lines of an area that the draft would drop whole as chrome, never an empty text", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    const button = (text: string, y: number) => ({ text, box: { x: 0.05, y, w: 0.1, h: 0.05 }, confidence: null });
    h.host.captureSelection.mockResolvedValue({ ...RECOGNISED, lines: [button("OK", 0.02), button("Cancel", 0.92)] });

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toBeNull();

    expect(h.clipboard.writeText).toHaveBeenCalledWith("OK\n\nCancel");
    expect((await getCapture(h.db, 1))?.plainText).toBe("OK\n\nCancel");
  });

  it("finds no text in no lines, as the model's path does", async () => {
    const h = await overlayHarness({ copyAtOnce: true });
    h.host.captureSelection.mockResolvedValue({ ...RECOGNISED, lines: [] });

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toMatchObject({ headline: "No text found here" });
    expect(h.captureCount()).toBe(0);
    expect(h.clipboard.writeText).not.toHaveBeenCalled();
  });
});

describe("runPipeline in collect mode", () => {
  it("sends the model's part to the session and closes, saving nothing but the region, whatever copy at once says", async () => {
    const h = await overlayHarness({ copyAtOnce: true });

    expect(await runPipeline(selection, view, "collect", READY, h.deps)).toBeNull();

    const [part] = vi.mocked(h.deps.sendToCollect).mock.calls[0];
    expect(part.blocks.map((block) => block.type)).toEqual(["heading", "paragraph"]);
    expect(h.deps.runModel).toHaveBeenCalledOnce();
    expect(h.log.slice(-2)).toEqual(["collect-region", "close_overlay"]);
    expect(h.captureCount()).toBe(0);
    expect(h.db.raw.exec("SELECT key FROM settings")[0].values).toEqual([["lastRegion"]]);
    expect(h.host.showPanel).not.toHaveBeenCalled();
    expect(h.deps.capturesChanged).not.toHaveBeenCalled();
  });
});

describe("runPipeline handing over to a collect session that is not there", () => {
  afterEach(removeFakeHost);

  // The product's own hand-over, over a host that answers the send as the real one does.
  it.each([
    ["the window closed in between", () => false],
    ["the send failing", () => {
      throw "the collect window is not responding";
    }],
  ])("shows the error card and stays open after %s", async (_case, answer) => {
    const h = await overlayHarness();
    const sent: unknown[] = [];
    installFakeHost(({ cmd, args }) => {
      if (cmd !== "shell:emit_to") throw `unexpected command ${cmd}`;
      sent.push(args);
      return answer();
    });
    const deps = { ...h.deps, sendToCollect: hostOverlayDeps.sendToCollect };

    expect(await runPipeline(selection, view, "collect", READY, deps)).toEqual(HAND_OVER_FAILURE);

    expect(sent).toMatchObject([{ label: "collect", event: "collect-region" }]);
    expect(h.host.closeOverlay).not.toHaveBeenCalled();
    expect(h.captureCount()).toBe(0);
    expect(h.deps.report).not.toHaveBeenCalled();
  });

  it("closes once the host says the session window took the area", async () => {
    const h = await overlayHarness();
    installFakeHost(() => true);
    const deps = { ...h.deps, sendToCollect: hostOverlayDeps.sendToCollect };
    expect(await runPipeline(selection, view, "collect", READY, deps)).toBeNull();
    expect(h.host.closeOverlay).toHaveBeenCalledTimes(1);
  });
});

describe("runPipeline failures", () => {
  const NO_TEXT = {
    headline: "No text found here",
    sentence: "Try a larger area, or one where the text is sharper. Nothing was copied.",
  };
  const LAYOUT = {
    headline: "Couldn't lay this out",
    sentence: "The text was read but its layout didn't check out twice in a row. Try a smaller area. Nothing was copied.",
  };

  it.each([
    ["no lines recognised", { lines: [] }, null, NO_TEXT],
    [
      "a host message that only reads like the no-text error",
      "No text found in this selection",
      null,
      { headline: "Couldn't read this area", sentence: "No text found in this selection" },
    ],
    ["two answers that do not check out", null, "not json", LAYOUT],
    ["a host failure", "No screenshot is held", null, { headline: "Couldn't read this area", sentence: "No screenshot is held" }],
    [
      "a host message that only reads like the structuring failure",
      "Couldn't structure this capture. Nothing was copied.",
      null,
      { headline: "Couldn't read this area", sentence: "Couldn't structure this capture. Nothing was copied." },
    ],
  ])("%s", async (_, selectionOutcome, answer, expected) => {
    const h = await overlayHarness();
    if (typeof selectionOutcome === "string") h.host.captureSelection.mockRejectedValue(selectionOutcome);
    else if (selectionOutcome) h.host.captureSelection.mockResolvedValue({ ...RECOGNISED, ...selectionOutcome });
    if (answer) vi.mocked(h.deps.runModel!).mockResolvedValue(answer);

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toEqual(expected);

    expect(h.jsonSetting("lastRegion")).toMatchObject({ x: 100, viewW: 1280 });
    expect(h.captureCount()).toBe(0);
    expect(h.jsonSetting("lastAutoCopy")).toBeUndefined();
    expect(h.host.showPanel).not.toHaveBeenCalled();
    expect(h.deps.report).not.toHaveBeenCalled();
  });

  it("shows a database failure's text and reports it", async () => {
    const h = await overlayHarness();
    const failure = new DatabaseError("Database error: disk I/O error");
    h.deps.openDatabase = async () => Promise.reject(failure);

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toEqual({
      headline: "Couldn't read this area",
      sentence: "Database error: disk I/O error",
    });
    expect(h.deps.report).toHaveBeenCalledWith(failure);
    expect(h.host.captureSelection).not.toHaveBeenCalled();
  });

  it("blames the database, not the reading, when it may only be read, and saves nothing", async () => {
    const h = await overlayHarness();
    const problem = {
      code: "newer_version" as const,
      message: "This database was made by a newer version of Vellumkite, so it is only read",
      path: "/home/user/.config/com.vellumkite.app/vellumkite.db",
    };
    h.deps.openDatabase = async () => ({
      select: h.db.select,
      execute: () => Promise.reject(new DatabaseError(problem.message, problem)),
      readOnly: problem,
    });

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toEqual({
      headline: "Couldn't save this capture",
      sentence: "This database was made by a newer version of Vellumkite, so it is only read. Nothing was copied.",
    });
    expect(h.captureCount()).toBe(0);
    expect(h.clipboard.writeText).not.toHaveBeenCalled();
    expect(h.deps.report).not.toHaveBeenCalled();
  });

  it("keeps the saved entry when opening the panel fails", async () => {
    const h = await overlayHarness();
    h.host.showPanel.mockRejectedValue("cannot open the panel");

    expect(await runPipeline(selection, view, "single", READY, h.deps)).toEqual({
      headline: "Couldn't read this area",
      sentence: "cannot open the panel",
    });
    expect(h.captureCount()).toBe(1);
    expect(h.jsonSetting("lastAutoCopy")).toMatchObject({ auto: "copied" });
  });
});

describe("openOverlay", () => {
  it("shows the no-model card without fetching the screenshot", async () => {
    const h = await overlayHarness();
    h.host.modelStatus.mockResolvedValue({ ...READY, state: "partial" });

    expect(await openOverlay("single", view, h.deps)).toMatchObject({ os: "linux", state: { name: "no-model" } });
    expect(h.host.getScreenshot).not.toHaveBeenCalled();
  });

  it.each<[string, "single" | "repeat" | "collect", Record<string, string>, string]>([
    ["a capture copying at once reads the draft alone", "single", {}, "select"],
    ["the same area again reads the draft alone", "repeat", {}, "select"],
    ["copy at once turned off needs the model", "single", { copyAtOnce: "false" }, "no-model"],
    ["cleaners chosen need the model", "single", { cleaners: "secrets" }, "no-model"],
    ["a collect session needs the model", "collect", {}, "no-model"],
  ])("without a ready model: %s", async (_case, mode, stored, state) => {
    const h = await overlayHarness({ copyAtOnce: true });
    for (const [key, value] of Object.entries(stored)) await writeSetting(h.db, key as "cleaners", value);
    h.host.modelStatus.mockResolvedValue({ ...READY, state: "missing" });

    const opening = await openOverlay(mode, view, h.deps);

    expect(opening.state.name).toBe(state);
    expect(opening.model).toBe(state === "select" ? null : undefined);
  });

  it("turns a failure into the screen error, ignoring app_info's own", async () => {
    const h = await overlayHarness();
    h.host.appInfo.mockRejectedValue("gone");
    h.host.getScreenshot.mockRejectedValue("No screenshot is held");

    expect(await openOverlay("single", view, h.deps)).toEqual({
      os: "",
      state: { name: "error", headline: "Couldn't see the screen", sentence: "No screenshot is held" },
      screenshot: null,
      selection: null,
    });
  });

  it("selects with the screenshot and no note outside repeat mode, whatever region is stored", async () => {
    const h = await overlayHarness();
    await writeSetting(h.db, "lastRegion", JSON.stringify({ x: 1, y: 1, w: 50, h: 50, viewW: 1, viewH: 1 }));

    const opening = await openOverlay("collect", view, h.deps);

    expect(opening.state).toEqual({ name: "select" });
    expect(opening.screenshot).toBeInstanceOf(Blob);
  });

  const region = { x: 100, y: 100, w: 300, h: 200, viewW: 1280, viewH: 800 };
  it.each([
    ["a region taken on this page", JSON.stringify(region), { name: "working" }],
    ["a page 1 pixel off", JSON.stringify({ ...region, viewW: 1281, viewH: 799 }), { name: "working" }],
    ["a page 2 pixels off", JSON.stringify({ ...region, viewW: 1282 }), { name: "select", note: NOTE_OTHER_DISPLAY }],
    ["a region past the page", JSON.stringify({ ...region, x: 1000 }), { name: "select", note: NOTE_OTHER_DISPLAY }],
    ["no earlier region", null, { name: "select", note: NOTE_NO_REGION }],
    ["an unreadable region", '{"x":1}', { name: "select", note: NOTE_NO_REGION }],
  ])("in repeat mode, %s", async (_, stored, state) => {
    const h = await overlayHarness();
    if (stored !== null) await writeSetting(h.db, "lastRegion", stored);

    const opening = await openOverlay("repeat", view, h.deps);

    expect(opening.state).toEqual(state);
    expect(opening.selection).toEqual(state.name === "working" ? { x: 100, y: 100, w: 300, h: 200 } : null);
  });
});
