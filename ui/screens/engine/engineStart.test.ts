import { describe, expect, it, vi } from "vitest";
import type { ModelStatus, ShortcutConflict } from "../../shared/hostTypes";
import { block, part } from "../../structuring/testing";
import { saveCapture } from "../../store/captures";
import { DatabaseError, type DatabaseProblem } from "../../store/database";
import { readSetting, writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { conflictBanner, DATABASE_PROBLEM_ROUTE, startEngine, SWEEP_PERIOD_MS, type EngineDeps } from "./engineStart";

const NOW = Date.parse("2025-06-01T12:00:00.000Z");
const DAY = 86_400_000;
const READY: ModelStatus = { state: "ready", id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: 1, error: null };

async function engine(options: { model?: ModelStatus["state"]; conflicts?: ShortcutConflict[] } = {}) {
  const db = await openTestDatabase();
  const host = {
    appInfo: vi.fn(async () => ({ version: "0.1.0", os: "windows" as const })),
    setShortcuts: vi.fn(async () => options.conflicts ?? []),
    modelStatus: vi.fn(async () => ({ ...READY, state: options.model ?? "ready" })),
    openMain: vi.fn(async () => null),
  };
  const timer = { start: vi.fn((_run: () => unknown, _period: number) => "timer-1"), cancel: vi.fn() };
  const deps: EngineDeps = {
    host,
    openDatabase: async () => db,
    capturesChanged: vi.fn(),
    now: () => NOW,
    timer,
    report: vi.fn(),
  };
  return { db, host, timer, deps };
}

async function storeCapture(db: TestDatabase, daysOld: number, pinned = false) {
  const made = part([block("paragraph", ["Some text"])]);
  made.meta.capturedAt = new Date(NOW - daysOld * DAY).toISOString();
  const id = await saveCapture(db, [made], "plain");
  if (pinned) db.raw.run("UPDATE captures SET pinned = 1 WHERE id = ?", [id]);
  return id;
}

const ids = (db: TestDatabase) => (db.raw.exec("SELECT id FROM captures ORDER BY id")[0]?.values ?? []).flat();

describe("engine start: onboarding", () => {
  it("opens the welcome screen on a first start without the model, registering the stored shortcuts", async () => {
    const e = await engine({
      model: "missing",
      conflicts: [{ action: "capture", accelerator: "Control+Alt+K", reason: "taken" }],
    });
    await writeSetting(e.db, "captureShortcut", "Control+Alt+K");

    await startEngine(e.deps).started;

    expect(e.host.setShortcuts).toHaveBeenCalledWith("Control+Alt+K", "Control+Shift+Alt+G");
    expect(e.host.openMain.mock.calls).toEqual([["welcome"]]);
    expect(await readSetting(e.db, "onboarded")).toBeNull();
    expect(e.timer.start).toHaveBeenCalledWith(expect.any(Function), SWEEP_PERIOD_MS);
    expect(SWEEP_PERIOD_MS).toBe(21_600_000);
  });

  it.each([
    ["the model is ready but nothing was captured", "ready", false],
    ["a capture exists but the model is only partly downloaded", "partial", true],
  ] as const)("welcomes again when %s", async (_, model, withCapture) => {
    const e = await engine({ model });
    if (withCapture) await storeCapture(e.db, 1);

    await startEngine(e.deps).started;

    expect(e.host.openMain.mock.calls).toEqual([["welcome"]]);
    expect(await readSetting(e.db, "onboarded")).toBeNull();
  });

  it("marks a user with the model and a capture as onboarded and opens nothing", async () => {
    const e = await engine();
    await storeCapture(e.db, 1);

    await startEngine(e.deps).started;

    expect(await readSetting(e.db, "onboarded")).toBe("true");
    expect(e.host.openMain).not.toHaveBeenCalled();
  });
});

describe("engine start: shortcut conflicts", () => {
  const capture = { action: "capture" as const, accelerator: "Control+Shift+G", reason: "grabbed by another client" };
  const collect = { action: "collect" as const, accelerator: "Control+Shift+Alt+G", reason: "grabbed by another client" };

  it.each([
    [[capture], "Ctrl+Shift+G couldn't be registered, probably because another app uses it. Choose a different shortcut below."],
    [
      [capture, collect],
      "Ctrl+Shift+G and Ctrl+Shift+Alt+G couldn't be registered, probably because another app uses them. Choose a different shortcut below.",
    ],
  ])("opens the settings page with the banner for %j", async (conflicts, banner) => {
    const e = await engine({ conflicts });
    await writeSetting(e.db, "onboarded", "true");

    await startEngine(e.deps).started;

    expect(e.host.openMain).toHaveBeenCalledTimes(1);
    expect(e.host.openMain).toHaveBeenCalledWith("settings?error=" + encodeURIComponent(banner));
    expect(e.timer.start).toHaveBeenCalled();
  });

  it("opens nothing when both shortcuts were registered", async () => {
    const e = await engine();
    await writeSetting(e.db, "onboarded", "true");

    await startEngine(e.deps).started;

    expect(e.host.openMain).not.toHaveBeenCalled();
  });

  it("writes the banner with the key names of the user's system", () => {
    expect(conflictBanner([capture], "macos")).toBe(
      "⌃⇧G couldn't be registered, probably because another app uses it. Choose a different shortcut below.",
    );
  });
});

describe("engine start: a database out of use", () => {
  const path = "/home/user/.config/com.vellumkite.app/vellumkite.db";
  const unreadable: DatabaseProblem = { code: "unreadable", message: "Could not open the database: file is not a database", path };
  const newer: DatabaseProblem = { code: "newer_version", message: "This database was made by a newer version of Vellumkite", path };

  it.each([
    ["cannot be opened", unreadable, false],
    ["was made by a newer version and may only be read", newer, true],
  ])("registers no shortcut and opens the main window when it %s", async (_, problem, readable) => {
    const e = await engine({ model: "missing" });
    await writeSetting(e.db, "retentionDays", "7");
    await storeCapture(e.db, 30);
    e.deps.openDatabase = readable
      ? async () => ({ ...e.db, readOnly: problem, execute: () => Promise.reject(new DatabaseError(problem.message, problem)) })
      : () => Promise.reject(new DatabaseError(problem.message, problem));

    await startEngine(e.deps).started;

    expect(e.host.setShortcuts).not.toHaveBeenCalled();
    expect(e.host.openMain.mock.calls).toEqual([[DATABASE_PROBLEM_ROUTE]]);
    expect(DATABASE_PROBLEM_ROUTE).toBe("timeline");
    expect(ids(e.db)).toHaveLength(1);
    expect(e.timer.start).not.toHaveBeenCalled();
    expect(e.deps.report).not.toHaveBeenCalled();
  });

  it("treats a failure without a named problem as before: reported, nothing opened", async () => {
    const e = await engine();
    e.deps.openDatabase = () => Promise.reject(new DatabaseError("The Vellumkite host is not reachable from this page"));

    await startEngine(e.deps).started;

    expect(e.deps.report).toHaveBeenCalledWith(expect.any(DatabaseError));
    expect(e.host.openMain).not.toHaveBeenCalled();
    expect(e.host.setShortcuts).not.toHaveBeenCalled();
  });
});

describe("engine sweeps", () => {
  it("sweeps at start and on the timer, broadcasting only when something went", async () => {
    const e = await engine();
    await writeSetting(e.db, "onboarded", "true");
    await writeSetting(e.db, "retentionDays", "7");
    await storeCapture(e.db, 8);
    const pinned = await storeCapture(e.db, 400, true);
    const recent = await storeCapture(e.db, 6);

    await startEngine(e.deps).started;

    expect(ids(e.db)).toEqual([pinned, recent]);
    expect(e.deps.capturesChanged).toHaveBeenCalledTimes(1);

    const [sweep] = e.timer.start.mock.calls[0];
    await sweep();
    expect(ids(e.db)).toEqual([pinned, recent]);
    expect(e.deps.capturesChanged).toHaveBeenCalledTimes(1);
  });

  it("reports a failed sweep on the timer and keeps the timer", async () => {
    const e = await engine();
    await writeSetting(e.db, "onboarded", "true");
    const run = startEngine(e.deps);
    await run.started;

    e.host.appInfo.mockRejectedValueOnce("the host is busy");
    const [sweep] = e.timer.start.mock.calls[0];
    await sweep();

    expect(e.deps.report).toHaveBeenCalledWith("the host is busy");
    expect(e.timer.cancel).not.toHaveBeenCalled();
    run.stop();
    expect(e.timer.cancel).toHaveBeenCalledWith("timer-1");
  });

  it("abandons the start sequence, the timer included, when a step fails", async () => {
    const e = await engine();
    e.host.setShortcuts.mockRejectedValue("The Vellumkite host is not reachable from this page");

    await startEngine(e.deps).started;

    expect(e.deps.report).toHaveBeenCalledWith("The Vellumkite host is not reachable from this page");
    expect(e.host.modelStatus).not.toHaveBeenCalled();
    expect(e.timer.start).not.toHaveBeenCalled();
  });

  it("does not start the timer when stopped before the start sequence ends", async () => {
    const e = await engine();
    const run = startEngine(e.deps);
    run.stop();
    await run.started;

    expect(e.timer.start).not.toHaveBeenCalled();
  });
});
