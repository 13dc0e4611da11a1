// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CleanAbortedError, CleanerError } from "../../cleaners";
import type { CleanEntryOptions } from "../../cleaners";
import type { ClipboardWriter } from "../../render/copyCaptures";
import { block, cleanRecord, part } from "../../structuring/testing";
import type { CaptureEntry, CleanerId, FormatId } from "../../shared/types";
import { getCapture, replaceParts, saveCapture, setCleanRecord } from "../../store/captures";
import type { Database } from "../../store/database";
import { readSettings, writeSetting, type LastAutoCopy } from "../../store/settings";
import { openTestDatabase } from "../../store/testDatabase";
import { COPIED_MS } from "../shared/CopyButton";
import type { CleanFunction } from "../shared/cleaningController";
import { ResultPanel } from "./ResultPanel";
import { installFakeHost, removeFakeHost } from "../../bridge/fakeHost";
import { deliverEvent } from "../../bridge/events";

type Call = { cmd: string; args: Record<string, unknown> };

/** Answers the host commands the panel uses and keeps every call. */
function fakeHost() {
  const calls: Call[] = [];
  const postMessage = vi.fn(async ({ cmd, args }: Call) => {
    calls.push({ cmd, args });
    if (cmd === "app_info") return { version: "0.1.0", os: "linux" };
    if (cmd === "close_window" || cmd === "open_main" || cmd === "shell:emit") return null;
    throw `unknown command: ${cmd}`;
  });
  installFakeHost(postMessage);
  return calls;
}

function recordingClipboard(refusal?: string): ClipboardWriter & { writes: string[] } {
  const writes: string[] = [];
  return {
    writes,
    async writeText(text) {
      if (refusal) throw refusal;
      writes.push(text);
    },
    async writeHtml(html) {
      if (refusal) throw refusal;
      writes.push(html);
    },
  };
}

interface Arrangement {
  format?: FormatId;
  cleaners?: CleanerId[];
  auto?: Omit<LastAutoCopy, "id"> & { id?: number };
  cleaned?: boolean;
}

const ORIGINAL = "Call Ada at 555 0100 about the launch.";
const CLEANED = "Call Person A at [phone] about the launch.";
const originalParts = () => [part([block("heading", ["Meeting notes"]), block("paragraph", [ORIGINAL])])];
const cleanedParts = () => [part([block("heading", ["Meeting notes"]), block("paragraph", [CLEANED])])];

async function arrange({ format = "plain", cleaners = [], auto, cleaned }: Arrangement = {}) {
  const db = await openTestDatabase();
  const id = await saveCapture(db, originalParts(), format);
  if (cleaned) await setCleanRecord(db, id, { ...cleanRecord(cleanedParts()), cleaners: ["secrets"] });
  await writeSetting(db, "cleaners", cleaners);
  if (auto) await writeSetting(db, "lastAutoCopy", JSON.stringify({ id, ...auto }));
  return { db, id };
}

type RecordingClipboard = ReturnType<typeof recordingClipboard>;

function showPanel(db: Database, id: number, services: { clean?: CleanFunction; clipboard?: RecordingClipboard } = {}) {
  const clipboard = services.clipboard ?? recordingClipboard();
  render(<ResultPanel captureId={id} services={{ openDatabase: async () => db, clipboard, clean: services.clean }} />);
  return clipboard;
}

type Options = Pick<CleanEntryOptions, "onProgress" | "signal">;

/** A cleaning function that waits for the test to end it; a stop rejects as the pipeline does. */
function scriptedClean() {
  const pending: { entry: CaptureEntry; options: Options; finish: (entry: CaptureEntry) => void; fail: (failure: unknown) => void }[] = [];
  const clean: CleanFunction = (_db, entry, _cleaners, options) =>
    new Promise((resolve, reject) => {
      options.signal?.addEventListener("abort", () => reject(new CleanAbortedError()));
      pending.push({ entry, options, finish: resolve, fail: reject });
    });
  return { clean, pending };
}

const chip = () => document.querySelector(".chip-slot")?.textContent ?? "";
const chipTone = () => document.querySelector(".status-chip")?.className.match(/tone-(\w+)/)?.[1];
const previewText = () => document.querySelector(".preview")?.textContent ?? "";
const copyButton = () => document.querySelector<HTMLButtonElement>(".copy-button")!;
const loaded = () => screen.findByRole("region", { name: "Capture result" });

let calls: Call[];

beforeEach(() => {
  calls = fakeHost();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeFakeHost();
});

describe("ResultPanel opening", () => {
  it.each<[string, Arrangement["auto"] | undefined, string, string]>([
    ["no record", undefined, "Ready to copy", "idle"],
    ["a record for another capture", { id: 4242, auto: "copied", message: null }, "Ready to copy", "idle"],
    ["a copy in the default format", { auto: "copied", message: null }, "Copied as Markdown", "ok"],
    ["a refused copy", { auto: "clipboard", message: "The clipboard refused the copy: busy" }, "The clipboard refused the copy: busy", "warn"],
    ["an entry that could not be read back", { auto: "error", message: null }, "Not copied", "warn"],
  ])("with %s the chip reads what happened", async (_, auto, text, tone) => {
    const { db, id } = await arrange({ format: "markdown", auto });
    showPanel(db, id);
    await loaded();
    await waitFor(() => expect(chip()).toBe(text));
    expect(chipTone()).toBe(tone);
    expect(screen.getByRole("tab", { name: "Markdown" }).getAttribute("aria-selected")).toBe("true");
    expect(previewText()).toContain("## Meeting notes");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Meeting notes");
    expect(screen.getByText(/ · 10 words · read on this device$/)).toBeTruthy();
  });

  it("shows the unavailable state for a capture that is gone, and Close closes the window", async () => {
    const { db } = await arrange();
    showPanel(db, 999);
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByRole("heading").textContent).toBe("This capture isn't available");
    expect(alert.textContent).toContain("It may have been deleted from your captures.");
    expect(screen.queryByRole("region", { name: "Capture result" })).toBeNull();
    fireEvent.click(within(alert).getByRole("button", { name: "Close" }));
    expect(calls).toContainEqual({ cmd: "close_window", args: { label: "panel" } });
  });

  it("shows a failure while opening as the unavailable sentence", async () => {
    render(
      <ResultPanel
        captureId={1}
        services={{ openDatabase: () => Promise.reject(new Error("Database error: unable to open database file")), clipboard: recordingClipboard() }}
      />,
    );
    expect((await screen.findByRole("alert")).textContent).toContain("Database error: unable to open database file");
  });
});

describe("ResultPanel after a draft was copied at once", () => {
  it.each<[string, Arrangement["auto"], string | null, string, string]>([
    ["a check under way", { auto: "draft", message: null }, null, "Copied · checking the layout", "busy"],
    ["a check that ended before the panel opened", { auto: "draft", message: null }, "failed", "Copied · the layout could not be checked", "warn"],
    ["the outcome of an earlier capture's check", { auto: "draft", message: null }, "other", "Copied · checking the layout", "busy"],
    ["no model to check it", { auto: "draft-only", message: null }, null, "Copied · a quick layout until the reading model is ready", "ok"],
  ])("with %s the chip says so", async (_, auto, outcome, text, tone) => {
    const { db, id } = await arrange({ auto });
    if (outcome) await writeSetting(db, "layoutCheck", JSON.stringify(outcome === "other" ? { id: id + 1, outcome: "copied" } : { id, outcome }));
    showPanel(db, id);
    await loaded();
    await waitFor(() => expect(chip()).toBe(text));
    expect(chipTone()).toBe(tone);
  });

  it.each<[string, string]>([
    ["copied", "Copied · layout checked"],
    ["kept", "Layout checked · copy again to use it"],
    ["failed", "Copied · the layout could not be checked"],
  ])("shows the checked layout and its outcome %s when the check ends", async (outcome, text) => {
    const { db, id } = await arrange({ auto: { auto: "draft", message: null } });
    showPanel(db, id);
    await loaded();
    await waitFor(() => expect(chip()).toBe("Copied · checking the layout"));

    // The background page stored the checked layout, then told every window.
    if (outcome !== "failed") await replaceParts(db, id, cleanedParts(), "plain");
    act(() => deliverEvent("layout-checked", { id: id + 1, outcome: "copied" }));
    act(() => deliverEvent("layout-checked", { id, outcome }));

    await waitFor(() => expect(chip()).toBe(text));
    expect(previewText()).toContain(outcome === "failed" ? ORIGINAL : CLEANED);
  });

  it("shows a check that ended while the panel was still opening", async () => {
    const { db, id } = await arrange({ auto: { auto: "draft", message: null } });
    await replaceParts(db, id, cleanedParts(), "plain");
    showPanel(db, id);
    act(() => deliverEvent("layout-checked", { id, outcome: "copied" }));

    await loaded();
    await waitFor(() => expect(chip()).toBe("Copied · layout checked"));
    expect(previewText()).toContain(CLEANED);
  });

  it("keeps a later message of its own when the check ends, and still shows the checked layout", async () => {
    const { db, id } = await arrange({ auto: { auto: "draft", message: null } });
    const clipboard = showPanel(db, id);
    await loaded();
    fireEvent.click(copyButton());
    await waitFor(() => expect(chip()).toBe("Copied as plain text"));

    await replaceParts(db, id, cleanedParts(), "plain");
    act(() => deliverEvent("layout-checked", { id, outcome: "kept" }));

    await waitFor(() => expect(previewText()).toContain(CLEANED));
    expect(chip()).toBe("Copied as plain text");
    expect(clipboard.writes).toHaveLength(1);
  });
});

describe("ResultPanel copy", () => {
  it("copies in the chosen format and says Copied for 1400 ms after each copy", async () => {
    const { db, id } = await arrange();
    const clipboard = showPanel(db, id);
    await loaded();
    fireEvent.click(screen.getByRole("tab", { name: "Markdown" }));
    expect(copyButton().textContent).toContain("Copy Markdown");

    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const settle = () => act(() => new Promise<void>((resolve) => setImmediate(resolve)));
    fireEvent.click(copyButton());
    await settle();
    expect(clipboard.writes).toEqual([`## Meeting notes\n\n${ORIGINAL}`]);
    expect(chip()).toBe("Copied as Markdown");
    expect(copyButton().textContent).toBe(" Copied");

    act(() => vi.advanceTimersByTime(COPIED_MS - 100));
    // A second copy starts the confirmation again.
    fireEvent.click(copyButton());
    await settle();
    act(() => vi.advanceTimersByTime(COPIED_MS - 1));
    expect(copyButton().textContent).toBe(" Copied");
    act(() => vi.advanceTimersByTime(1));
    expect(copyButton().textContent).toContain("Copy Markdown");
    expect(clipboard.writes).toHaveLength(2);
  });

  it("shows the clipboard's refusal in an error chip and keeps the text to copy again", async () => {
    const { db, id } = await arrange();
    showPanel(db, id, { clipboard: recordingClipboard("another program holds it") });
    await loaded();
    fireEvent.click(copyButton());
    await waitFor(() => expect(chip()).toBe("The clipboard refused the copy: another program holds it"));
    expect(chipTone()).toBe("err");
    expect(copyButton().disabled).toBe(false);
    expect(copyButton().textContent).toContain("Copy plain text");
  });
});

describe("ResultPanel keys", () => {
  it("switches the format with 1 to 4 and ignores 5", async () => {
    const { db, id } = await arrange();
    showPanel(db, id);
    await loaded();
    fireEvent.keyDown(window, { key: "3" });
    expect(previewText()).toBe(`## Meeting notes\n\n${ORIGINAL}`);
    expect(screen.getByRole("region", { name: "Markdown preview" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "5" });
    expect(screen.getByRole("tab", { name: "Markdown" }).getAttribute("aria-selected")).toBe("true");
    fireEvent.keyDown(window, { key: "2" });
    expect(document.querySelector(".preview-rich h2")?.textContent).toBe("Meeting notes");
    fireEvent.keyDown(window, { key: "1", ctrlKey: true });
    expect(screen.getByRole("tab", { name: "Rich" }).getAttribute("aria-selected")).toBe("true");
  });

  it("copies with Control+C or Enter, but leaves a text selection and a focused button to the system", async () => {
    const { db, id } = await arrange();
    const clipboard = showPanel(db, id);
    await loaded();

    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await waitFor(() => expect(clipboard.writes).toHaveLength(1));

    window.getSelection()?.selectAllChildren(document.querySelector(".preview")!);
    const selectionCopy = fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    expect(selectionCopy).toBe(true); // the ordinary copy went ahead
    window.getSelection()?.removeAllRanges();

    fireEvent.keyDown(screen.getByRole("button", { name: "Close" }), { key: "Enter" });
    fireEvent.keyDown(document.body, { key: "Enter" });
    await waitFor(() => expect(clipboard.writes).toHaveLength(2));
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 20)));
    expect(clipboard.writes).toHaveLength(2);
  });

  it("closes the clean popover with Escape before the panel", async () => {
    const { db, id } = await arrange();
    showPanel(db, id);
    await loaded();
    fireEvent.click(screen.getByRole("button", { name: "Clean" }));
    expect(screen.getByRole("dialog", { name: "Clean before copying" })).toBeTruthy();
    fireEvent.keyDown(screen.getByRole("switch", { name: "Hide secrets" }), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls.some((call) => call.cmd === "close_window")).toBe(false);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(calls).toContainEqual({ cmd: "close_window", args: { label: "panel" } });
  });

  it.each([
    ["Control+O", () => fireEvent.keyDown(window, { key: "o", ctrlKey: true })],
    ["Show in Captures", () => fireEvent.click(screen.getByRole("button", { name: "Show in Captures" }))],
  ])("%s opens the capture in the main window, then closes the panel", async (_, act) => {
    const { db, id } = await arrange();
    showPanel(db, id);
    await loaded();
    act();
    await waitFor(() => expect(calls.map((call) => call.cmd).filter((cmd) => cmd !== "app_info")).toEqual(["open_main", "close_window"]));
    expect(calls.find((call) => call.cmd === "open_main")?.args).toEqual({ route: `timeline?select=${id}` });
  });
});

describe("ResultPanel cleaning", () => {
  it("opens straight into cleaning when the copy was left to it, then copies the cleaned text", async () => {
    const { db, id } = await arrange({ cleaners: ["secrets", "personal"], auto: { auto: "cleaning", message: null } });
    const { clean, pending } = scriptedClean();
    const clipboard = showPanel(db, id, { clean });
    await loaded();
    await waitFor(() => expect(chip()).toBe("Cleaning"));
    expect(screen.getByRole("region", { name: "plain text preview" }).textContent).toContain("Getting ready to clean");
    expect(screen.getByRole("progressbar", { name: "Cleaning" }).hasAttribute("aria-valuenow")).toBe(false);
    expect(screen.getByRole("timer", { name: "Time taken" }).textContent).toMatch(/^0:0\d$/);
    expect(copyButton().disabled).toBe(true);
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    fireEvent.keyDown(document.body, { key: "Enter" });

    act(() => pending[0].options.onProgress?.({ cleaner: "personal", done: 1, total: 4 }));
    expect(screen.getByText("Hiding personal details · 2 of 4")).toBeTruthy();
    expect(screen.getByRole("progressbar", { name: "Cleaning" }).getAttribute("aria-valuenow")).toBe("25");

    const record = { ...cleanRecord(cleanedParts()), cleaners: ["secrets", "personal"] as CleanerId[] };
    await setCleanRecord(db, id, record);
    await act(async () => pending[0].finish((await getCapture(db, id))!));
    await waitFor(() => expect(chip()).toBe("Cleaned and copied as plain text"));
    expect(screen.queryByRole("timer")).toBeNull();
    expect(clipboard.writes).toEqual([`Meeting notes\n\n${CLEANED}`]);
    expect(screen.getByRole("radio", { name: "Cleaned" }).getAttribute("aria-checked")).toBe("true");
    expect(previewText()).toContain(CLEANED);
    expect(calls.some((call) => call.cmd === "shell:emit" && call.args.event === "captures-changed")).toBe(true);
  });

  it("with every cleaner switched off since the capture, clears the cleaned version and copies nothing", async () => {
    const { db, id } = await arrange({ cleaned: true, cleaners: [], auto: { auto: "cleaning", message: null } });
    // The real pipeline: with no active cleaner it needs no model.
    const clipboard = showPanel(db, id);
    await loaded();
    await waitFor(() => expect(chip()).toBe("Showing the original"));
    expect(clipboard.writes).toEqual([]);
    expect((await getCapture(db, id))?.cleaned).toBeNull();
    expect(previewText()).toContain(ORIGINAL);
    expect(screen.queryByRole("radiogroup", { name: "Version" })).toBeNull();
  });

  it("shows a failed run with Try again and Copy the original, and copies nothing until asked", async () => {
    const { db, id } = await arrange({ cleaners: ["secrets"], auto: { auto: "cleaning", message: null } });
    const { clean, pending } = scriptedClean();
    const clipboard = showPanel(db, id, { clean });
    await loaded();
    await waitFor(() => expect(pending).toHaveLength(1));
    await act(async () => pending[0].fail(new CleanerError("secrets", "The secrets check didn't hold up. Nothing was copied.")));

    const alert = await screen.findByRole("alert");
    expect(within(alert).getByRole("heading").textContent).toBe("Couldn't clean this");
    expect(alert.textContent).toContain("The secrets check didn't hold up. Nothing was copied.");
    expect(copyButton().disabled).toBe(true);
    fireEvent.keyDown(document.body, { key: "Enter" });
    expect(clipboard.writes).toEqual([]);

    fireEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(pending).toHaveLength(2);
    await act(async () => pending[1].fail("The model program is missing"));
    fireEvent.click(await screen.findByRole("button", { name: "Copy the original" }));
    await waitFor(() => expect(chip()).toBe("Copied as plain text"));
    expect(clipboard.writes).toEqual([`Meeting notes\n\n${ORIGINAL}`]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("Stop ends a run without a message and shows the text it showed before", async () => {
    const { db, id } = await arrange({ cleaners: ["secrets"] });
    const { clean, pending } = scriptedClean();
    const clipboard = showPanel(db, id, { clean });
    await loaded();
    fireEvent.click(screen.getByRole("button", { name: "Clean 1" }));
    fireEvent.click(screen.getByRole("button", { name: "Clean this capture" }));
    expect(chip()).toBe("Cleaning");
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await waitFor(() => expect(chip()).toBe("Ready to copy"));
    expect(pending[0].options.signal?.aborted).toBe(true);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(previewText()).toContain(ORIGINAL);
    expect(clipboard.writes).toEqual([]);
    expect(copyButton().disabled).toBe(false);
  });

  it("stores the cleaners chosen in the popover for later captures too", async () => {
    const { db, id } = await arrange({ cleaned: true, cleaners: ["secrets"] });
    showPanel(db, id, { clean: scriptedClean().clean });
    await loaded();
    fireEvent.click(screen.getByRole("button", { name: "Clean 1" }));
    // The cleaned version matches the chosen cleaners: nothing to apply.
    expect(screen.queryByRole("button", { name: "Clean this capture" })).toBeNull();

    fireEvent.click(screen.getByRole("switch", { name: "Make it about any company" }));
    await waitFor(async () => expect((await readSettings(db, "linux")).cleaners).toEqual(["secrets", "company"]));
    expect(calls.some((call) => call.cmd === "shell:emit" && call.args.event === "settings-changed")).toBe(true);
    expect(screen.getByRole("button", { name: "Clean 2" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Clean this capture" })).toBeTruthy();

    fireEvent.click(screen.getByRole("switch", { name: "Hide secrets" }));
    fireEvent.click(screen.getByRole("switch", { name: "Make it about any company" }));
    await waitFor(async () => expect((await readSettings(db, "linux")).cleaners).toEqual([]));
    expect(screen.getByRole("button", { name: "Show the original" })).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
