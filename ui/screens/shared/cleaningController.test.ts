import { describe, expect, it, vi } from "vitest";
import { CleanAbortedError, CleanerError, type CleaningProgress } from "../../cleaners";
import type { CleanEntryOptions } from "../../cleaners";
import { block, cleanRecord, entry, part } from "../../structuring/testing";
import type { CaptureEntry, CleanerId } from "../../shared/types";
import type { Database } from "../../store/database";
import { openTestDatabase } from "../../store/testDatabase";
import { readSettings } from "../../store/settings";
import { CleaningController, GETTING_READY_LINE, type CleaningState } from "./cleaningController";

type Options = Pick<CleanEntryOptions, "onProgress" | "signal">;

interface ScriptedRun {
  entry: CaptureEntry;
  cleaners: readonly CleanerId[];
  options: Options;
  progress: (report: CleaningProgress) => void;
  finish: (result: CaptureEntry) => void;
  fail: (failure: unknown) => void;
}

/** A cleaning function whose runs the test ends by hand; a stop rejects as the pipeline does. */
function scriptedCleaner() {
  const runs: ScriptedRun[] = [];
  const clean = vi.fn(
    (_db: Database, given: CaptureEntry, cleaners: readonly CleanerId[], options: Options) =>
      new Promise<CaptureEntry>((resolve, reject) => {
        options.signal?.addEventListener("abort", () => reject(new CleanAbortedError()));
        runs.push({
          entry: given,
          cleaners,
          options,
          progress: (report) => options.onProgress?.(report),
          finish: resolve,
          fail: reject,
        });
      }),
  );
  return { clean, runs };
}

const db = {} as Database;
const sample = entry([part([block("paragraph", ["Call me at 555 0100"])])]);

function controllerWith(chosen: CleanerId[] = ["secrets"]) {
  const { clean, runs } = scriptedCleaner();
  const emit = vi.fn();
  let clock = 5000;
  const now = () => (clock += 1000);
  const controller = new CleaningController({ clean, emit, now, storeChoice: async () => undefined });
  controller.setConnection(db);
  controller.setDefaultChoice(chosen);
  const seen: CleaningState[] = [];
  controller.subscribe(() => seen.push(controller.getState()));
  return { controller, clean, runs, emit, seen };
}

describe("CleaningController.run", () => {
  it("reports progress from the getting-ready line to the pipeline's lines and returns the cleaned entry", async () => {
    const { controller, runs, emit } = controllerWith(["tone", "secrets"]);
    const result = controller.run(sample);
    expect(controller.getState().progress).toEqual({ line: GETTING_READY_LINE, percent: null });
    expect(controller.getState().startedAt).toBe(6000);
    expect(runs[0].cleaners).toEqual(["secrets", "tone"]);

    runs[0].progress({ cleaner: "secrets", done: 1, total: 3 });
    expect(controller.getState().progress).toEqual({ line: "Hiding secrets · 2 of 3", percent: 33 });
    runs[0].progress({ cleaner: "tone", done: 0, total: 0 });
    expect(controller.getState().progress).toEqual({ line: "Making it sound less like AI", percent: null });

    const cleaned = { ...sample, cleaned: cleanRecord(sample.parts) };
    runs[0].finish(cleaned);
    expect(await result).toBe(cleaned);
    expect(emit).toHaveBeenCalledWith("captures-changed");
    expect(controller.getState()).toMatchObject({ progress: null, error: null, startedAt: null });
    expect(controller.running).toBe(false);
  });

  it.each([
    ["a cleaner's failure", new CleanerError("secrets", "The secrets check failed. Nothing was copied."), "The secrets check failed. Nothing was copied."],
    ["a runner's message", "The model program is missing", "The model program is missing"],
    ["a stop", new CleanAbortedError(), null],
  ])("keeps %s as the error, or none for a stop", async (_, failure, expected) => {
    const { controller, runs, emit } = controllerWith();
    const result = controller.run(sample);
    runs[0].fail(failure);
    expect(await result).toBeNull();
    expect(controller.getState()).toMatchObject({ progress: null, error: expected });
    expect(emit).not.toHaveBeenCalled();
  });

  it("stop() aborts the run under way, which ends silently", async () => {
    const { controller, runs } = controllerWith();
    const result = controller.run(sample);
    controller.stop();
    expect(runs[0].options.signal?.aborted).toBe(true);
    expect(await result).toBeNull();
    expect(controller.getState()).toMatchObject({ progress: null, error: null });
  });

  it("a new run stops the old one, whose late reports and failure leave the new run alone", async () => {
    const { controller, runs } = controllerWith();
    const first = controller.run(sample);
    const second = controller.run(sample);
    expect(runs[0].options.signal?.aborted).toBe(true);
    expect(await first).toBeNull();
    expect(controller.getState().progress).toEqual({ line: GETTING_READY_LINE, percent: null });
    expect(controller.running).toBe(true);

    runs[1].progress({ cleaner: "secrets", done: 2, total: 4 });
    // The first run's pipeline reports once more before it notices the stop.
    runs[0].progress({ cleaner: "secrets", done: 0, total: 9 });
    expect(controller.getState().progress?.line).toBe("Hiding secrets · 3 of 4");
    expect(controller.running).toBe(true);

    runs[1].finish(sample);
    expect(await second).toBe(sample);
    expect(controller.running).toBe(false);
  });

  it("returns nothing without a connection", async () => {
    const { clean, runs } = scriptedCleaner();
    const controller = new CleaningController({ clean, emit: vi.fn() });
    expect(await controller.run(sample)).toBeNull();
    expect(runs).toHaveLength(0);
    expect(controller.getState().progress).toBeNull();
  });

  it("treats an answer that arrives after a stop as stopped", async () => {
    const { controller, runs } = controllerWith();
    const result = controller.run(sample);
    const run = runs[0];
    // A pipeline that ignores the signal and answers anyway.
    run.options.signal?.addEventListener("abort", () => run.finish(sample));
    controller.stop();
    expect(await result).toBeNull();
  });
});

describe("CleaningController.choose", () => {
  it("stores the choice in catalogue order as the cleaners setting, then tells other windows", async () => {
    const store = await openTestDatabase();
    const emit = vi.fn();
    const controller = new CleaningController({ emit });
    controller.setConnection(store);
    controller.setDefaultChoice(["personal"]);
    await controller.choose(["reword", "secrets"]);
    expect(controller.getState().chosen).toEqual(["secrets", "reword"]);
    expect((await readSettings(store, "linux")).cleaners).toEqual(["secrets", "reword"]);
    expect(emit).toHaveBeenCalledWith("settings-changed");

    // The setting read when the screen opened no longer overrides the user's own choice.
    controller.setDefaultChoice(["company"]);
    expect(controller.getState().chosen).toEqual(["secrets", "reword"]);
  });

  it("keeps the choice for the screen but rejects and stays quiet when the setting cannot be stored", async () => {
    const emit = vi.fn();
    const controller = new CleaningController({
      emit,
      storeChoice: () => Promise.reject(new Error("Database error: disk I/O error")),
    });
    controller.setConnection(db);
    await expect(controller.choose(["tone"])).rejects.toThrow("disk I/O error");
    expect(controller.getState().chosen).toEqual(["tone"]);
    expect(emit).not.toHaveBeenCalled();
  });
});

describe("CleaningController.stale", () => {
  const withRecord = (cleaners: CleanerId[]) => ({ cleaned: { ...cleanRecord(sample.parts), cleaners } });
  it.each<[string, CleanerId[], { cleaned: ReturnType<typeof cleanRecord> | null }, boolean]>([
    ["no cleaners and no record", [], { cleaned: null }, false],
    ["cleaners but no record", ["secrets"], { cleaned: null }, true],
    ["a record made with the same cleaners", ["secrets", "tone"], withRecord(["tone", "secrets"]), false],
    ["a record made with fewer cleaners", ["secrets", "tone"], withRecord(["secrets"]), true],
    ["a record made with other cleaners of the same number", ["secrets"], withRecord(["personal"]), true],
    ["a record while no cleaner is active", [], withRecord(["secrets"]), true],
  ])("%s", (_, chosen, target, expected) => {
    const { controller } = controllerWith(chosen);
    expect(controller.stale(target)).toBe(expected);
  });
});
