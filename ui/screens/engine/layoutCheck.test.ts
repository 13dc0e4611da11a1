import { describe, expect, it, vi } from "vitest";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { InputLine } from "../../shared/types";
import { getCapture, saveCapture, setCleanRecord } from "../../store/captures";
import { readSetting } from "../../store/settings";
import { openTestDatabase } from "../../store/testDatabase";
import { makePart } from "../../structuring/counts";
import { layoutDraft } from "../../structuring/layoutDraft";
import { cleanRecord } from "../../structuring/testing";
import { LayoutChecker, type LayoutCheckRequest } from "./layoutCheck";

// Three lines of one size with no gap: the draft reads one paragraph; the scripted model
// says the first is a heading.
const LINES: InputLine[] = ["Release notes", "Fixed the crash on start.", "Faster search."].map((text, id) => ({
  id,
  text,
  box: { x: 0.05, y: 0.1 + id * 0.12, w: 0.6, h: 0.1 },
  confidence: null,
}));
const HEADING_ANSWER = '{"lines":[{"id":0,"tag":"h1"},{"id":1,"tag":"p"},{"id":2,"tag":"p+"}]}';
const MODEL = { id: "qwen3-4b-instruct-2507", version: "q4_k_m-1" };

/** A clipboard that numbers our writes as the host does, and can be taken by another program. */
function numberedClipboard() {
  const state = { writes: 0, ours: false, texts: [] as string[] };
  const write = async (text: string) => {
    state.writes += 1;
    state.ours = true;
    state.texts.push(text);
  };
  const clipboard: ClipboardWriter = { writeText: write, writeHtml: (_html, text) => write(text) };
  return {
    state,
    clipboard,
    heldWrite: async () => (state.ours ? state.writes : null),
    otherProgramCopies: () => void (state.ours = false),
  };
}

/** The overlay's part of the flow: the draft saved and copied, and the check it asks for. */
async function arrange(answers: readonly string[]) {
  const db = await openTestDatabase();
  const draft = makePart(layoutDraft(LINES).blocks, { capturedAt: "2027-01-02T00:00:00.000Z", os: "linux", modelId: MODEL.id, modelVersion: MODEL.version });
  const id = await saveCapture(db, [draft], "plain");
  const clip = numberedClipboard();
  await clip.clipboard.writeText("Release notes Fixed the crash on start. Faster search.");
  const runModel = vi.fn(async () => answers[Math.min(runModel.mock.calls.length - 1, answers.length - 1)]);
  const announce = vi.fn();
  const capturesChanged = vi.fn();
  const report = vi.fn();
  const checker = new LayoutChecker({
    openDatabase: async () => db,
    runModel,
    clipboard: clip.clipboard,
    heldWrite: clip.heldWrite,
    capturesChanged,
    announce,
    report,
  });
  const request: LayoutCheckRequest = { id, lines: LINES, draft, os: "linux", model: MODEL, format: "plain", copied: await clip.heldWrite() };
  const stored = async () => JSON.parse((await readSetting(db, "layoutCheck")) ?? "null");
  const blockTypes = async () => (await getCapture(db, id))?.parts[0].blocks.map((block) => block.type);
  return { db, id, draft, clip, runModel, announce, capturesChanged, report, checker, request, stored, blockTypes };
}

describe("the layout check of a copied draft", () => {
  it("the draft reads these lines differently from the scripted model", () => {
    expect(layoutDraft(LINES).blocks.map((block) => block.type)).toEqual(["paragraph"]);
  });

  it("replaces the draft with the checked layout and copies it over the draft's copy", async () => {
    const a = await arrange([HEADING_ANSWER]);

    await a.checker.check(a.request);

    expect(await a.blockTypes()).toEqual(["heading", "paragraph"]);
    expect(a.clip.state.texts.at(-1)).toBe("Release notes\n\nFixed the crash on start. Faster search.");
    expect(await a.stored()).toEqual({ id: a.id, outcome: "copied" });
    expect(a.announce).toHaveBeenCalledWith({ id: a.id, outcome: "copied" });
    expect(a.capturesChanged).toHaveBeenCalled();
    // The capture keeps its moment; only the layout is the model's.
    expect((await getCapture(a.db, a.id))?.parts[0].meta.capturedAt).toBe("2027-01-02T00:00:00.000Z");
  });

  it("never overwrites a copy made after the draft's, by another program or by us", async () => {
    for (const later of ["another program", "our own later copy"]) {
      const a = await arrange([HEADING_ANSWER]);
      if (later === "another program") a.clip.otherProgramCopies();
      else await a.clip.clipboard.writeText("copied from the panel");
      const writes = a.clip.state.texts.length;

      await a.checker.check(a.request);

      expect(a.clip.state.texts.length, later).toBe(writes);
      // The timeline still gets the better layout.
      expect(await a.blockTypes()).toEqual(["heading", "paragraph"]);
      expect(await a.stored()).toEqual({ id: a.id, outcome: "kept" });
    }
  });

  it("copies nothing when the draft was never copied", async () => {
    const a = await arrange([HEADING_ANSWER]);
    const writes = a.clip.state.texts.length;

    await a.checker.check({ ...a.request, copied: null });

    expect(a.clip.state.texts.length).toBe(writes);
    expect(await a.stored()).toEqual({ id: a.id, outcome: "kept" });
  });

  const ALL_DROPPED = '{"lines":[{"id":0,"tag":"drop"},{"id":1,"tag":"drop"},{"id":2,"tag":"drop"}]}';
  it.each([
    ["no answer checks out twice", ["not json", '{"lines":[{"id":0,"tag":"h1"}]}'], 2],
    ["the answer drops every line the user dragged over", [ALL_DROPPED], 1],
  ])("keeps the draft in the entry and on the clipboard when %s", async (_case, answers, requests) => {
    const a = await arrange(answers);
    const writes = a.clip.state.texts.length;

    await a.checker.check(a.request);

    expect(a.runModel).toHaveBeenCalledTimes(requests);
    expect((await getCapture(a.db, a.id))?.parts).toEqual([a.draft]);
    expect(a.clip.state.texts.length).toBe(writes);
    expect(a.capturesChanged).not.toHaveBeenCalled();
    expect(await a.stored()).toEqual({ id: a.id, outcome: "failed" });
    expect(a.report).not.toHaveBeenCalled();
  });

  it("takes a checked layout that reads as the draft without copying it again", async () => {
    const a = await arrange(['{"lines":[{"id":0,"tag":"p"},{"id":1,"tag":"p+"},{"id":2,"tag":"p+"}]}']);
    const writes = a.clip.state.texts.length;

    await a.checker.check(a.request);

    expect(a.clip.state.texts.length).toBe(writes);
    expect(await a.stored()).toEqual({ id: a.id, outcome: "same" });
  });

  it("leaves an entry that was cleaned or deleted meanwhile as it is", async () => {
    const cleaned = await arrange([HEADING_ANSWER]);
    await setCleanRecord(cleaned.db, cleaned.id, { ...cleanRecord([cleaned.draft]), cleaners: ["secrets"] });
    await cleaned.checker.check(cleaned.request);
    expect(await cleaned.stored()).toEqual({ id: cleaned.id, outcome: "skipped" });
    expect((await getCapture(cleaned.db, cleaned.id))?.cleaned).not.toBeNull();
    expect(await cleaned.blockTypes()).toEqual(["paragraph"]);

    const deleted = await arrange([HEADING_ANSWER]);
    deleted.db.raw.run("DELETE FROM captures");
    await deleted.checker.check(deleted.request);
    expect(await deleted.stored()).toEqual({ id: deleted.id, outcome: "skipped" });
    expect(deleted.clip.state.texts).toHaveLength(1);
  });

  it("runs checks one after another, in the order asked", async () => {
    const a = await arrange([HEADING_ANSWER]);
    let release = () => undefined as void;
    const started: number[] = [];
    a.runModel.mockImplementation(async () => {
      started.push(started.length);
      if (started.length === 1) await new Promise<void>((resolve) => (release = resolve));
      return HEADING_ANSWER;
    });

    const first = a.checker.check(a.request);
    const second = a.checker.check({ ...a.request, copied: null });
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(started).toEqual([0]);
    release();
    await Promise.all([first, second]);

    expect(started).toEqual([0, 1]);
    expect(a.announce.mock.calls.map(([check]) => check.outcome)).toEqual(["copied", "skipped"]);
  });
});
