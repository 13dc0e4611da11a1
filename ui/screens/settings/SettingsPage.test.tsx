// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deliverEvent } from "../../bridge/events";
import { installFakeHost, removeFakeHost, type HostMessage } from "../../bridge/fakeHost";
import type { ModelStatus, ShortcutConflict } from "../../shared/hostTypes";
import type { Part } from "../../shared/types";
import { saveCapture, setPinned } from "../../store/captures";
import { readSetting, writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, part } from "../../structuring/testing";
import { SettingsPage } from "./SettingsPage";

const SIZE = 2_497_281_120;
const status = (state: ModelStatus["state"]): ModelStatus => ({ state, id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: SIZE, error: null });
/** The clock of these tests: 18 days after the entries' default time. */
const NOW = Date.parse("2025-01-20T03:04:05.678Z");

type Reply = (args: Record<string, unknown>) => unknown;

interface Setup {
  /** Host replies by command; a missing one is refused as an unknown command. */
  replies?: Record<string, Reply>;
  stored?: Record<string, string>;
  arrange?: (db: TestDatabase) => Promise<unknown>;
  webAddress?: string;
}

async function show({ replies = {}, stored = {}, arrange, webAddress = "" }: Setup = {}) {
  const db = await openTestDatabase();
  for (const [key, value] of Object.entries(stored)) await writeSetting(db, key as never, value);
  await arrange?.(db);
  const sent: HostMessage[] = [];
  const answers: Record<string, Reply> = {
    app_info: () => ({ version: "0.4.2", os: "linux" }),
    model_status: () => status("ready"),
    set_shortcuts: () => [],
    pause_shortcuts: () => null,
    "shell:autostart_is_enabled": () => false,
    ...replies,
  };
  installFakeHost((message) => {
    sent.push(message);
    const reply = answers[message.cmd];
    if (!reply) throw `unknown command: ${message.cmd}`;
    return reply(message.args);
  });
  const emit = vi.fn();
  const toast = vi.fn();
  const view = render(
    <SettingsPage banner={null} deps={{ openDatabase: async () => db, emit, toast, now: () => NOW, webAddress }} />,
  );
  await screen.findByRole("heading", { name: "About" });
  const commands = (name: string) => sent.filter((message) => message.cmd === name).map((message) => message.args);
  return { db, sent, commands, emit, toast, view };
}

afterEach(() => {
  cleanup();
  removeFakeHost();
});

const rowOf = (label: string) => screen.getByText(label, { selector: ".settings-row-label" }).closest(".settings-row") as HTMLElement;
const caps = (element: HTMLElement) => [...element.querySelectorAll("kbd")].map((cap) => cap.textContent);
const recorder = (label: "Capture" | "Collect") => screen.getByRole("button", { name: new RegExp(`^${label} shortcut: `) });
const switchNamed = (name: string) => screen.getByRole("switch", { name });

/** Starts recording on a recorder the way a click does: it takes focus, then the press. */
function startRecording(label: "Capture" | "Collect"): HTMLElement {
  const button = recorder(label);
  act(() => button.focus());
  fireEvent.click(button);
  return button;
}

const key = (init: Partial<KeyboardEventInit> & { key: string; code: string }) => init;

describe("opening the settings page", () => {
  it("shows the stored settings, the system's word on start at login, the version and the system", async () => {
    await show({
      stored: { captureShortcut: "Control+Alt+T", defaultFormat: "markdown", retentionDays: "90", launchAtLogin: "false", cleaners: "tone" },
      replies: { "shell:autostart_is_enabled": () => true, model_status: () => status("missing") },
    });
    expect(caps(recorder("Capture"))).toEqual(["Ctrl", "Alt", "T"]);
    expect(recorder("Capture").getAttribute("aria-label")).toBe("Capture shortcut: Control+Alt+T. Click to change.");
    expect(caps(recorder("Collect"))).toEqual(["Ctrl", "Shift", "Alt", "G"]);
    expect(screen.getByRole("radio", { name: "Markdown" }).getAttribute("aria-checked")).toBe("true");
    expect(within(rowOf("Copy new captures as")).getByText("For notes, issues and READMEs")).toBeTruthy();
    expect((screen.getByRole("combobox", { name: "Timeline retention" }) as HTMLSelectElement).value).toBe("90");
    expect(switchNamed("Sound less like AI").getAttribute("aria-checked")).toBe("true");
    expect(switchNamed("Hide secrets").getAttribute("aria-checked")).toBe("false");
    expect(switchNamed("Launch at login").getAttribute("aria-checked")).toBe("true");
    expect(within(rowOf("Open at login")).getByText("Vellumkite waits in the system tray.")).toBeTruthy();
    expect(within(rowOf("Vellumkite 0.4.2")).getByText("Linux. What you capture never leaves this device.")).toBeTruthy();
    expect(
      within(rowOf("Not installed")).getByText("This one-time download (2.5 GB) lays out headings, lists and tables and runs the cleaners. It's checked against a fingerprint before use."),
    ).toBeTruthy();
  });

  it("keeps the stored start at login when the system cannot say", async () => {
    const { commands } = await show({
      stored: { launchAtLogin: "true" },
      replies: { "shell:autostart_is_enabled": () => Promise.reject("unknown command: shell:autostart_is_enabled") },
    });
    expect(switchNamed("Launch at login").getAttribute("aria-checked")).toBe("true");
    expect(commands("shell:autostart_is_enabled")).toHaveLength(1);
  });

  it("shows only the banner when the settings cannot be read", async () => {
    installFakeHost(({ cmd }) => {
      if (cmd === "app_info") return { version: "0.4.2", os: "linux" };
      throw `unknown command: ${cmd}`;
    });
    render(<SettingsPage banner={null} deps={{ openDatabase: () => Promise.reject(new Error("Database error: disk I/O error")) }} />);
    expect((await screen.findByRole("alert")).textContent).toBe("Database error: disk I/O error");
    expect(screen.queryByRole("heading", { name: "Shortcuts" })).toBeNull();
  });
});

describe("the shortcut recorder", () => {
  it.each([
    ["Control+Shift+K", [key({ key: "K", code: "KeyK", ctrlKey: true, shiftKey: true })], "Control+Shift+K", ["Ctrl", "Shift", "K"]],
    ["Shift+1 by its key", [key({ key: "!", code: "Digit1", shiftKey: true })], "Shift+1", ["Shift", "1"]],
    [
      // As WebKitGTK on X11 sends it: the Super key's own press, and no meta flag afterwards.
      "Super+Shift+K as Command",
      [
        key({ key: "Super", code: "OSLeft" }),
        key({ key: "Shift", code: "ShiftLeft", shiftKey: true }),
        key({ key: "K", code: "KeyK", shiftKey: true }),
      ],
      "Command+Shift+K",
      ["Super", "Shift", "K"],
    ],
    [
      "Shift, then Super, then K as Command+Shift+K",
      [
        key({ key: "Shift", code: "ShiftLeft", shiftKey: true }),
        key({ key: "Super", code: "OSLeft", shiftKey: true }),
        key({ key: "K", code: "KeyK", shiftKey: true }),
      ],
      "Command+Shift+K",
      ["Super", "Shift", "K"],
    ],
  ])("records %s, registers it with the collect shortcut, stores both and tells the other windows once", async (_, presses, accelerator, shown) => {
    const { db, commands, emit } = await show();
    const button = startRecording("Capture");
    await waitFor(() => expect(commands("pause_shortcuts")).toHaveLength(1));
    expect(button.textContent).toBe("Type a shortcut");

    for (const press of presses) fireEvent.keyDown(button, press);
    await waitFor(() => expect(caps(recorder("Capture"))).toEqual(shown));
    await waitFor(() => expect(emit).toHaveBeenCalledWith("settings-changed"));
    expect(commands("set_shortcuts")).toEqual([{ capture: accelerator, collect: "Control+Shift+Alt+G" }]);
    expect(await readSetting(db, "captureShortcut")).toBe(accelerator);
    expect(await readSetting(db, "collectShortcut")).toBe("Control+Shift+Alt+G");
    expect(emit).toHaveBeenCalledTimes(1);
  });

  // The presses WebKitGTK sends on the standard X keymap for Control, Shift and Alt held in
  // each order and then G, as "key/code/flags" (C ctrl, A alt, S shift, M meta). Alt after
  // Shift gives the Meta symbol, and the meta flag on that press alone.
  it.each([
    ["Control, Shift, Alt", "Control/ControlLeft/C Shift/ShiftLeft/CS Meta/AltLeft/CSM G/KeyG/CAS"],
    ["Control, Alt, Shift", "Control/ControlLeft/C Alt/AltLeft/CA Shift/ShiftLeft/CAS G/KeyG/CAS"],
    ["Shift, Control, Alt", "Shift/ShiftLeft/S Control/ControlLeft/CS Meta/AltLeft/CSM G/KeyG/CAS"],
    ["Shift, Alt, Control", "Shift/ShiftLeft/S Meta/AltLeft/SM Control/ControlLeft/CAS G/KeyG/CAS"],
    ["Alt, Control, Shift", "Alt/AltLeft/A Control/ControlLeft/CA Shift/ShiftLeft/CAS G/KeyG/CAS"],
    ["Alt, Shift, Control", "Alt/AltLeft/A Shift/ShiftLeft/AS Control/ControlLeft/CAS G/KeyG/CAS"],
  ])("records the default collect shortcut typed as %s without a Command key", async (_, presses) => {
    const { commands } = await show({ stored: { collectShortcut: "Control+Shift+F" } });
    const button = startRecording("Collect");
    const events = presses.split(" ").map((press) => {
      const [key, code, flags] = press.split("/");
      return { key, code, ctrlKey: flags.includes("C"), altKey: flags.includes("A"), shiftKey: flags.includes("S"), metaKey: flags.includes("M") };
    });
    // While only modifiers are down, the caps show the keys pressed so far.
    const capOf: Record<string, string> = { ControlLeft: "Ctrl", AltLeft: "Alt", ShiftLeft: "Shift" };
    const down: string[] = [];
    for (const event of events.slice(0, -1)) {
      fireEvent.keyDown(button, event);
      down.push(capOf[event.code]);
      expect(caps(button)).toEqual([...["Ctrl", "Alt", "Shift"].filter((cap) => down.includes(cap)), "…"]);
    }
    fireEvent.keyDown(button, events[events.length - 1]);
    await waitFor(() => expect(commands("set_shortcuts")).toEqual([{ capture: "Control+Shift+G", collect: "Control+Alt+Shift+G" }]));
  });

  it("shows modifiers alone with +…, keeps recording, and on Escape registers the old pair again", async () => {
    const { db, commands, emit } = await show();
    const button = startRecording("Capture");
    fireEvent.keyDown(button, { key: "Control", code: "ControlLeft", ctrlKey: true });
    fireEvent.keyDown(button, { key: "Shift", code: "ShiftLeft", ctrlKey: true, shiftKey: true });
    expect(caps(button)).toEqual(["Ctrl", "Shift", "…"]);
    fireEvent.keyUp(button, { key: "Shift", code: "ShiftLeft", ctrlKey: true, shiftKey: true });
    expect(caps(button)).toEqual(["Ctrl", "…"]);

    fireEvent.keyDown(button, { key: "Escape", code: "Escape", ctrlKey: true });
    await waitFor(() => expect(commands("set_shortcuts")).toEqual([{ capture: "Control+Shift+G", collect: "Control+Shift+Alt+G" }]));
    expect(caps(recorder("Capture"))).toEqual(["Ctrl", "Shift", "G"]);
    expect(await readSetting(db, "captureShortcut")).toBeNull();
    expect(emit).not.toHaveBeenCalled();
  });

  it("shows a shortcut it cannot take under the button and goes on recording", async () => {
    const { commands } = await show();
    const button = startRecording("Collect");
    fireEvent.keyDown(button, { key: "ArrowUp", code: "ArrowUp", ctrlKey: true });
    expect(within(rowOf("Collect session")).getByRole("alert").textContent).toBe('Key "ArrowUp" is not supported');
    fireEvent.keyDown(button, { key: "Tab", code: "Tab" });
    expect(within(rowOf("Collect session")).getByRole("alert").textContent).toBe(
      "Use at least one modifier and a key, for example Command+Shift+G",
    );
    expect(button.textContent).toBe("Type a shortcut");
    expect(commands("set_shortcuts")).toEqual([]);
  });

  it("reads Control, Alt and Shift from each press, so releases another program took do not stick", async () => {
    const { commands } = await show();
    const button = startRecording("Capture");
    // Another program's grab took the key and, with it, the releases of the modifiers.
    fireEvent.keyDown(button, { key: "Control", code: "ControlLeft", ctrlKey: true });
    fireEvent.keyDown(button, { key: "Shift", code: "ShiftLeft", ctrlKey: true, shiftKey: true });
    fireEvent.keyDown(button, { key: "k", code: "KeyK" });
    expect(within(rowOf("Capture text")).getByRole("alert").textContent).toBe(
      "Use at least one modifier and a key, for example Command+Shift+G",
    );
    expect(commands("set_shortcuts")).toEqual([]);
  });

  it.each<[string, "Capture" | "Collect", Partial<KeyboardEventInit>, ShortcutConflict, string]>([
    [
      "held by another program",
      "Capture",
      { key: "h", code: "KeyH", ctrlKey: true, altKey: true },
      { action: "capture", accelerator: "Control+Alt+H", reason: "BadAccess: another client holds this key" },
      "Capture shortcut Control+Alt+H isn't available: BadAccess: another client holds this key. Pick another.",
    ],
  ])("reports a shortcut %s, registers and shows the previous pair, and stores nothing", async (_, label, press, conflict, line) => {
    const { db, commands, emit } = await show({
      replies: {
        set_shortcuts: (args) =>
          args.capture === "Control+Shift+G" && args.collect === "Control+Shift+Alt+G" ? [] : [conflict],
      },
    });
    const button = startRecording(label);
    fireEvent.keyDown(button, { code: "", ...press } as KeyboardEventInit);

    expect((await screen.findByText(line)).getAttribute("role")).toBe("alert");
    await waitFor(() => expect(commands("set_shortcuts")).toHaveLength(2));
    expect(commands("set_shortcuts")[1]).toEqual({ capture: "Control+Shift+G", collect: "Control+Shift+Alt+G" });
    expect(caps(recorder("Capture"))).toEqual(["Ctrl", "Shift", "G"]);
    expect(caps(recorder("Collect"))).toEqual(["Ctrl", "Shift", "Alt", "G"]);
    expect(await readSetting(db, label === "Capture" ? "captureShortcut" : "collectShortcut")).toBeNull();
    expect(emit).not.toHaveBeenCalled();
  });

  it.each<[string, "Capture" | "Collect", Partial<KeyboardEventInit>, string, string]>([
    [
      "Capture, given the collect shortcut's keys in another order",
      "Capture",
      { key: "G", code: "KeyG", ctrlKey: true, altKey: true, shiftKey: true },
      "Capture text",
      "Capture shortcut Control+Alt+Shift+G isn't available: it's already your Collect shortcut. Pick another.",
    ],
    [
      "Collect, given the capture shortcut's keys",
      "Collect",
      { key: "g", code: "KeyG", ctrlKey: true, shiftKey: true },
      "Collect session",
      "Collect shortcut Control+Shift+G isn't available: it's already your Capture shortcut. Pick another.",
    ],
  ])("refuses %s under the row being recorded, and keeps the pair that works", async (_, label, press, row, line) => {
    const { db, commands, emit } = await show({
      replies: {
        // As the host answers a pair that names one combination twice.
        set_shortcuts: (args) =>
          args.capture === "Control+Shift+G" && args.collect === "Control+Shift+Alt+G"
            ? []
            : [{ action: "collect", accelerator: args.collect, reason: "it's already your Capture shortcut" }],
      },
    });
    const button = startRecording(label);
    fireEvent.keyDown(button, { code: "", ...press } as KeyboardEventInit);

    const alert = await within(rowOf(row)).findByRole("alert");
    expect(alert.textContent).toBe(line);
    expect(screen.getAllByRole("alert")).toEqual([alert]);
    await waitFor(() => expect(commands("set_shortcuts")).toEqual([{ capture: "Control+Shift+G", collect: "Control+Shift+Alt+G" }]));
    expect(caps(recorder("Capture"))).toEqual(["Ctrl", "Shift", "G"]);
    expect(caps(recorder("Collect"))).toEqual(["Ctrl", "Shift", "Alt", "G"]);
    expect(await readSetting(db, "captureShortcut")).toBeNull();
    expect(await readSetting(db, "collectShortcut")).toBeNull();
    expect(emit).not.toHaveBeenCalled();
  });

  it("ends the suspension when the page closes while recording", async () => {
    const { commands, view } = await show({ stored: { captureShortcut: "Alt+F9" } });
    startRecording("Capture");
    view.unmount();
    await waitFor(() => expect(commands("set_shortcuts")).toContainEqual({ capture: "Alt+F9", collect: "Control+Shift+Alt+G" }));
  });
});

describe("copying and cleaning choices", () => {
  it("stores the default format and the cleaners at once and tells the other windows", async () => {
    const { db, emit } = await show();
    fireEvent.click(screen.getByRole("radio", { name: "Visual" }));
    await waitFor(async () => expect(await readSetting(db, "defaultFormat")).toBe("visual"));
    expect(within(rowOf("Copy new captures as")).getByText("Keeps columns lined up in monospace")).toBeTruthy();

    fireEvent.click(switchNamed("Reword"));
    await waitFor(async () => expect(await readSetting(db, "cleaners")).toBe("reword"));
    fireEvent.click(switchNamed("Hide secrets"));
    await waitFor(async () => expect(await readSetting(db, "cleaners")).toBe("secrets,reword"));
    expect(emit.mock.calls).toEqual([["settings-changed"], ["settings-changed"], ["settings-changed"]]);
  });

  it("copies at once until turned off, and stores the choice", async () => {
    const { db, emit } = await show();
    expect(switchNamed("Copy at once").getAttribute("aria-checked")).toBe("true");
    fireEvent.click(switchNamed("Copy at once"));
    await waitFor(async () => expect(await readSetting(db, "copyAtOnce")).toBe("false"));
    expect(switchNamed("Copy at once").getAttribute("aria-checked")).toBe("false");
    expect(emit).toHaveBeenCalledWith("settings-changed");
  });
});

/** A capture made at the given time, pinned or not. */
async function saveAt(db: TestDatabase, capturedAt: string, pinned = false): Promise<number> {
  const made = part([block("paragraph", [`Made ${capturedAt}`])]);
  const stamped: Part = { ...made, meta: { ...made.meta, capturedAt } };
  const id = await saveCapture(db, [stamped], "plain");
  if (pinned) await setPinned(db, id, true);
  return id;
}

const OLD = "2025-01-02T03:04:05.678Z"; // 18 days before NOW
const count = (db: TestDatabase) => Number(db.raw.exec("SELECT COUNT(*) FROM captures")[0].values[0][0]);
const retention = () => screen.getByRole("combobox", { name: "Timeline retention" }) as HTMLSelectElement;

describe("retention", () => {
  const fiveOldOnePinned = async (db: TestDatabase) => {
    for (let i = 0; i < 5; i += 1) await saveAt(db, OLD);
    await saveAt(db, "2024-01-20T00:00:00.000Z", true);
    await saveAt(db, "2025-01-19T00:00:00.000Z");
  };

  it("asks before a shorter retention deletes, and cancelling leaves everything as it was", async () => {
    const { db, toast } = await show({ arrange: fiveOldOnePinned });
    fireEvent.change(retention(), { target: { value: "7" } });
    const sheet = await screen.findByRole("alertdialog", { name: "Keep captures for 7 days?" });
    expect(within(sheet).getByText("5 captures are older than that and will be deleted now. Pinned captures stay.")).toBeTruthy();
    fireEvent.click(within(sheet).getByRole("button", { name: "Cancel" }));

    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(retention().value).toBe("30");
    expect(await readSetting(db, "retentionDays")).toBeNull();
    expect(count(db)).toBe(7);
    expect(toast).not.toHaveBeenCalled();
  });

  it("on confirming stores the retention, sweeps the unpinned old entries and says how many went", async () => {
    const { db, emit, toast } = await show({ arrange: fiveOldOnePinned });
    fireEvent.change(retention(), { target: { value: "7" } });
    fireEvent.click(await screen.findByRole("button", { name: "Delete and save" }));

    await waitFor(() => expect(toast).toHaveBeenCalledWith("Deleted 5 older captures"));
    expect(retention().value).toBe("7");
    expect(await readSetting(db, "retentionDays")).toBe("7");
    expect(count(db)).toBe(2);
    expect(emit).toHaveBeenCalledWith("captures-changed");
  });

  it("says one capture in the singular", async () => {
    const { toast } = await show({ arrange: (db) => saveAt(db, OLD) });
    fireEvent.change(retention(), { target: { value: "7" } });
    expect(await screen.findByText("1 capture is older than that and will be deleted now. Pinned captures stay.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Delete and save" }));
    await waitFor(() => expect(toast).toHaveBeenCalledWith("Deleted 1 older capture"));
  });

  it.each([
    ["90 days, with none older", "90", ["SELECT COUNT(*) AS n FROM captures WHERE created_at < ? AND pinned = 0", "DELETE FROM captures WHERE created_at < ? AND pinned = 0"]],
    ["Forever, which never deletes", "0", []],
  ])("stores %s without asking", async (_, value, captureStatements) => {
    const { db, emit, toast } = await show({ arrange: (db) => saveAt(db, OLD), stored: { retentionDays: "7" } });
    const before = db.statements.length;
    fireEvent.change(retention(), { target: { value } });
    await waitFor(async () => expect(await readSetting(db, "retentionDays")).toBe(value));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(count(db)).toBe(1);
    expect(toast).not.toHaveBeenCalled();
    expect(emit).not.toHaveBeenCalled();
    const touched = db.statements.slice(before).map((statement) => statement.query).filter((query) => query.includes("captures"));
    expect(touched).toEqual(captureStatements);
  });
});

describe("delete all", () => {
  it.each([
    ["only pinned entries", false, "Nothing to delete", 1],
    ["unpinned entries too", true, "Deleted 2 captures", 1],
  ])("with %s deletes all but the pinned, says so and tells the other windows", async (_, unpinned, message, left) => {
    const { db, emit, toast } = await show({
      arrange: async (db) => {
        await saveAt(db, OLD, true);
        if (unpinned) {
          await saveAt(db, OLD);
          await saveAt(db, OLD);
        }
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Delete…" }));
    const sheet = screen.getByRole("alertdialog", { name: "Delete all captures?" });
    expect(
      within(sheet).getByText("Everything in Captures except pinned items will be deleted from this device. This can't be undone."),
    ).toBeTruthy();
    fireEvent.click(within(sheet).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toast).toHaveBeenCalledWith(message));
    expect(count(db)).toBe(left);
    expect(emit.mock.calls).toEqual([["captures-changed"]]);
  });
});

describe("start at login", () => {
  it.each([
    ["on", "false", "shell:autostart_enable", "true"],
    ["off", "true", "shell:autostart_disable", "false"],
  ])("turned %s asks the system first, then shows and stores it", async (_, before, command, after) => {
    const { db, commands, emit } = await show({
      stored: { launchAtLogin: before },
      replies: {
        "shell:autostart_is_enabled": () => before === "true",
        "shell:autostart_enable": () => null,
        "shell:autostart_disable": () => null,
      },
    });
    fireEvent.click(switchNamed("Launch at login"));
    await waitFor(() => expect(switchNamed("Launch at login").getAttribute("aria-checked")).toBe(after));
    expect(commands(command)).toHaveLength(1);
    expect(await readSetting(db, "launchAtLogin")).toBe(after);
    expect(emit).not.toHaveBeenCalled();
  });

  it("stays as it was and says why when the system refuses", async () => {
    const { db } = await show({
      replies: { "shell:autostart_enable": () => Promise.reject("cannot write the autostart entry: Permission denied") },
    });
    fireEvent.click(switchNamed("Launch at login"));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Couldn't change this: cannot write the autostart entry: Permission denied",
    );
    expect(switchNamed("Launch at login").getAttribute("aria-checked")).toBe("false");
    expect(await readSetting(db, "launchAtLogin")).toBeNull();
  });
});

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

describe("the reading model", () => {
  it("follows a download from the received sizes through checking to installed", async () => {
    const download = deferred<ModelStatus>();
    await show({ replies: { model_status: () => status("missing"), download_model: () => download.promise } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    expect(screen.queryByRole("button", { name: "Download" })).toBeNull();

    act(() => deliverEvent("model-progress", { received: 1_250_000_000, total: SIZE, phase: "downloading" }));
    const bar = () => screen.getByRole("progressbar", { name: "Model download" });
    expect(bar().getAttribute("aria-valuenow")).toBe("50");
    expect(screen.getByText("1.3 GB of 2.5 GB")).toBeTruthy();

    act(() => deliverEvent("model-progress", { received: SIZE, total: SIZE, phase: "verifying" }));
    expect(screen.getByText("Checking the file…")).toBeTruthy();
    expect(bar().hasAttribute("aria-valuenow")).toBe(false);

    await act(async () => download.resolve(status("ready")));
    expect(within(rowOf("Installed and verified")).getByText("qwen3-4b-instruct-2507, q4_k_m-1. Works offline.")).toBeTruthy();
    expect(screen.queryByRole("progressbar")).toBeNull();
  });

  it.each([
    ["missing", "Try again"],
    ["partial", "Resume download"],
  ] as const)("after a failure shows its text and reads the model again (%s: %s)", async (after, label) => {
    const states: ModelStatus["state"][] = ["missing", after];
    const { commands } = await show({
      replies: {
        model_status: () => status(states.shift() ?? after),
        download_model: () => Promise.reject("The model download was interrupted: connection reset"),
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    act(() => deliverEvent("model-progress", { received: 400_000_000, total: SIZE, phase: "downloading" }));
    expect(await screen.findByRole("button", { name: label })).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("The model download was interrupted: connection reset");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(commands("model_status")).toHaveLength(2);
  });

  it("shows a download that another window started, and its end", async () => {
    const answers: ModelStatus["state"][] = ["partial", "ready"];
    await show({ replies: { model_status: () => status(answers.shift() ?? "ready") } });
    act(() => deliverEvent("model-progress", { received: 2_000_000_000, total: SIZE, phase: "downloading" }));
    expect(screen.getByText("2.0 GB of 2.5 GB")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Resume download" })).toBeNull();
    act(() => deliverEvent("model-progress", { received: SIZE, total: SIZE, phase: "ready" }));
    expect(await screen.findByText("Installed and verified")).toBeTruthy();
  });

  it("shows the failure of a download that another window started, with Try again", async () => {
    const { commands } = await show({ replies: { model_status: () => status("missing") } });
    act(() => deliverEvent("model-progress", { received: 2_000_000_000, total: SIZE, phase: "verifying" }));
    expect(screen.getByRole("progressbar", { name: "Model download" })).toBeTruthy();
    const message = "The download arrived damaged, so it was deleted. Try again.";
    act(() => deliverEvent("model-progress", { received: 0, total: SIZE, phase: "failed", error: message }));

    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
    await waitFor(() => expect(commands("model_status")).toHaveLength(2));
  });
});

describe("privacy", () => {
  it("without a web address shows the statement that ships in the application", async () => {
    const { commands } = await show();
    fireEvent.click(screen.getByRole("button", { name: "Privacy" }));
    const sheet = screen.getByRole("dialog", { name: "Privacy" });
    expect(within(sheet).getByText(/the database vellumkite\.db in ~\/\.config\/com\.vellumkite\.app/)).toBeTruthy();
    expect(within(sheet).getByText(/models and feedback folders in ~\/\.local\/share\/com\.vellumkite\.app/)).toBeTruthy();
    expect(within(sheet).getByRole("heading", { name: "What never leaves this device" })).toBeTruthy();
    expect(within(sheet).getByRole("heading", { name: "How to delete it" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(commands("shell:open_url")).toEqual([]);
  });

  it("with a web address opens its privacy page in the browser", async () => {
    const { commands } = await show({ webAddress: "https://vellumkite.example", replies: { "shell:open_url": () => null } });
    fireEvent.click(screen.getByRole("button", { name: "Privacy" }));
    await waitFor(() => expect(commands("shell:open_url")).toEqual([{ url: "https://vellumkite.example/privacy" }]));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("SettingsPage in a Wayland session", () => {
  it("shows the exact commands to bind in the desktop's keyboard settings, each copied by its button", async () => {
    const { commands, toast } = await show({
      replies: {
        app_info: () => ({ version: "0.4.2", os: "linux", session: "wayland", captureCommand: "'/opt/my build/vellumkite' capture" }),
        "shell:clipboard_write_text": () => null,
      },
    });
    const note = screen.getByRole("note");
    expect([...note.querySelectorAll("code")].map((code) => code.textContent)).toEqual([
      "'/opt/my build/vellumkite' capture",
      "'/opt/my build/vellumkite' capture --collect",
      "'/opt/my build/vellumkite' capture --repeat",
    ]);
    expect(note.textContent).toContain("GNOME: Settings, Keyboard");
    expect(note.textContent).toContain("KDE Plasma: System Settings, Shortcuts");
    fireEvent.click(within(note).getByRole("button", { name: "Copy the command for Collect session" }));
    await waitFor(() => expect(commands("shell:clipboard_write_text")).toEqual([{ text: "'/opt/my build/vellumkite' capture --collect" }]));
    await waitFor(() => expect(toast).toHaveBeenCalledWith("Command copied"));
  });

  it("where the desktop binds the shortcuts itself, says it may ask in its own window instead of listing commands", async () => {
    await show({ replies: { app_info: () => ({ version: "0.4.2", os: "linux", session: "wayland", shortcutsByDesktop: true, captureCommand: "vellumkite capture" }) } });
    const note = screen.getByRole("note");
    expect(note.textContent).toContain("it may ask you to confirm the keys in a window of its own");
    expect(note.querySelector("code")).toBeNull();
  });

  it("says nothing of commands in an X11 session, where the shortcuts work", async () => {
    await show({ replies: { app_info: () => ({ version: "0.4.2", os: "linux", session: "x11", captureCommand: "vellumkite capture" }) } });
    expect(screen.queryByRole("note")).toBeNull();
  });
});
