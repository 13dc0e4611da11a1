// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deliverEvent } from "../../bridge/events";
import { toastQueue } from "../../components/toasts";
import { MainShell } from "./MainShell";
import { installFakeHost, removeFakeHost } from "../../bridge/fakeHost";
import { saveCapture } from "../../store/captures";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, part } from "../../structuring/testing";

type Reply = (args: Record<string, unknown>) => unknown;

/** Answers host commands from a table; a missing command rejects like an unknown one. */
function fakeHost(replies: Record<string, Reply>) {
  const postMessage = vi.fn(async ({ cmd, args }: { cmd: string; args: Record<string, unknown> }) => {
    const reply = replies[cmd];
    if (!reply) throw `unknown command: ${cmd}`;
    return reply(args);
  });
  installFakeHost(postMessage);
  return postMessage;
}

const caps = () => [...document.querySelectorAll(".btn-capture kbd")].map((cap) => cap.textContent);
const banner = () => screen.queryByRole("alert")?.textContent ?? null;

// The Captures page reads its list from this database, which holds one entry (so that
// its empty page's "Capture text" stays out of the sidebar's way), and knows the system
// without asking the host.
let db: TestDatabase;
const timelineDeps = () => ({
  openDatabase: async () => db,
  host: { appInfo: async () => ({ version: "0.1.0", os: "windows" as const }), startCapture: async () => null },
});

beforeEach(async () => {
  db = await openTestDatabase();
  await saveCapture(db, [part([block("paragraph", ["A stored capture"])])], "plain");
  fakeHost({ app_info: () => ({ version: "0.1.0", os: "windows" }) });
});

afterEach(() => {
  cleanup();
  act(() => toastQueue.clear());
  removeFakeHost();
});

describe("MainShell routes", () => {
  it("opens the settings page with the route's error as its banner", () => {
    render(<MainShell initialRoute="settings?error=Ctrl%2BShift%2BG%20couldn't%20be%20registered" timelineDeps={timelineDeps()} />);
    expect(banner()).toBe("Ctrl+Shift+G couldn't be registered");
    expect(screen.getByRole("button", { name: "Settings" }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("button", { name: "Captures" }).hasAttribute("aria-current")).toBe(false);
  });

  it("follows navigate to another page with its error, and Dismiss clears the banner", () => {
    render(<MainShell initialRoute="settings" timelineDeps={timelineDeps()} />);
    expect(banner()).toBeNull();
    act(() => deliverEvent("navigate", "timeline?error=No%20display%20found&select=3"));
    expect(screen.getByRole("button", { name: "Captures" }).getAttribute("aria-current")).toBe("page");
    expect(banner()).toBe("Capture didn't start. No display found");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(banner()).toBeNull();
  });

  it("clears the route's error when the user navigates, even to the same page", () => {
    render(<MainShell initialRoute="timeline?error=Screen%20capture%20failed%3A%20busy" timelineDeps={timelineDeps()} />);
    expect(banner()).toBe("Capture didn't start. Screen capture failed: busy");
    fireEvent.click(screen.getByRole("button", { name: "Captures" }));
    expect(banner()).toBeNull();
  });

  it("shows the welcome page alone and leaves it for the timeline", async () => {
    render(<MainShell initialRoute="welcome" timelineDeps={timelineDeps()} />);
    expect(screen.queryByRole("navigation")).toBeNull();
    expect(screen.getByRole("heading", { name: "Welcome to Vellumkite" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Set up later" }));
    expect(await screen.findByRole("navigation", { name: "Vellumkite" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Captures" })).toBeTruthy();
  });
});

describe("MainShell sidebar", () => {
  it("keeps the capture shortcut's key caps current on change events and focus", async () => {
    fakeHost({ app_info: () => ({ version: "0.1.0", os: "macos" }) });
    const stored = { accel: "Command+Shift+G" };
    const readShortcut = vi.fn(async (os: string) => {
      expect(os).toBe("macos");
      return stored.accel;
    });
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} readShortcut={readShortcut} />);
    await waitFor(() => expect(caps()).toEqual(["⇧", "⌘", "G"]));

    stored.accel = "Control+Alt+K";
    act(() => deliverEvent("settings-changed", null));
    await waitFor(() => expect(caps()).toEqual(["⌃", "⌥", "K"]));

    stored.accel = "Command+K";
    act(() => deliverEvent("captures-changed", null));
    await waitFor(() => expect(caps()).toEqual(["⌘", "K"]));

    stored.accel = "Shift+F9";
    act(() => void window.dispatchEvent(new FocusEvent("focus")));
    await waitFor(() => expect(caps()).toEqual(["⇧", "F9"]));
  });

  it("keeps the last caps when reading the settings fails", async () => {
    let fail = false;
    const readShortcut = vi.fn(async () => {
      if (fail) throw new Error("database is locked");
      return "Control+Shift+G";
    });
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} readShortcut={readShortcut} />);
    await waitFor(() => expect(caps()).toEqual(["Ctrl", "Shift", "G"]));
    fail = true;
    act(() => deliverEvent("settings-changed", null));
    await waitFor(() => expect(readShortcut).toHaveBeenCalledTimes(2));
    expect(caps()).toEqual(["Ctrl", "Shift", "G"]);
  });

  it.each([
    ["Capture", "start_capture", { mode: "single" }, "Screen capture failed: no output"],
    ["Read a document", "open_documents", {}, "cannot create the window"],
  ])("%s asks the host for %s and shows its failure as an error toast", async (button, command, args, failure) => {
    const postMessage = fakeHost({
      app_info: () => ({ version: "0.1.0", os: "windows" }),
      [command]: () => {
        throw failure;
      },
    });
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} />);
    fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${button}( |$)`) }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(failure));
    expect(screen.getByRole("alert").closest(".toasts")).not.toBeNull();
    expect(postMessage).toHaveBeenCalledWith({ cmd: command, args });
  });

  it("says the host is out of reach when the page runs without one", async () => {
    removeFakeHost();
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} />);
    fireEvent.click(screen.getByRole("button", { name: /^Capture( |$)/ }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("The Vellumkite host is not reachable from this page"));
    expect(caps()).toEqual([]);
  });
});

describe("MainShell with the database out of use", () => {
  const path = "/home/user/.config/com.vellumkite.app/vellumkite.db";

  it.each([
    [
      "unreadable" as const,
      "Could not open the database: file is not a database",
      "Vellumkite can't read its database. Could not open the database: file is not a database. Until this is put right, captures and documents are off. The file has been left as it is. The file is damaged or isn't a Vellumkite database. Move it elsewhere to start afresh, or put back a copy, then restart Vellumkite.",
    ],
    [
      "newer_version" as const,
      "This database was made by a newer version of Vellumkite, so it is only read and nothing is saved to it",
      "Your database is from a newer Vellumkite. This database was made by a newer version of Vellumkite, so it is only read and nothing is saved to it. Until this is put right, captures and documents are off. The file has been left as it is. Update Vellumkite to save captures again.",
    ],
  ])("heads every page with the %s problem and the file's path, and turns capturing off", async (code, message, sentences) => {
    const checkDatabase = vi.fn(async () => ({ code, message, path }));
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} checkDatabase={checkDatabase} />);

    await waitFor(() => expect(banner()).toBe(`${sentences} File: ${path}`));
    expect(within(screen.getByRole("alert")).getByText(path).tagName).toBe("CODE");
    expect(screen.getByRole("button", { name: /^Capture( |$)/ })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Read a document" })).toHaveProperty("disabled", true);

    // Another page, or the same one reached again from the tray, still says it.
    act(() => deliverEvent("navigate", "settings"));
    expect(banner()).toContain(path);
    expect(checkDatabase).toHaveBeenCalledTimes(1);
  });

  it("shows nothing and keeps capturing on when the database can be used", async () => {
    const checkDatabase = vi.fn(async () => null);
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} checkDatabase={checkDatabase} />);
    await waitFor(() => expect(checkDatabase).toHaveBeenCalled());
    expect(banner()).toBeNull();
    expect(screen.getByRole("button", { name: /^Capture( |$)/ })).toHaveProperty("disabled", false);
  });
});

describe("Feedback form", () => {
  it("refuses a message under three characters and saves a real one locally", async () => {
    const postMessage = fakeHost({
      app_info: () => ({ version: "0.1.0", os: "windows" }),
      save_feedback: () => "/data/feedback/feedback-1.txt",
    });
    render(<MainShell initialRoute="feedback" timelineDeps={timelineDeps()} />);
    const field = screen.getByRole("textbox", { name: "Message" });
    const save = screen.getByRole("button", { name: "Save message" });

    fireEvent.change(field, { target: { value: "  ok  " } });
    fireEvent.click(save);
    expect(screen.getByRole("alert").textContent).toBe("Write at least 3 characters.");
    expect(postMessage).not.toHaveBeenCalledWith(expect.objectContaining({ cmd: "save_feedback" }));

    fireEvent.change(field, { target: { value: " The Capture button is great. " } });
    fireEvent.click(save);
    const saved = await screen.findByRole("status");
    expect(within(saved).getByText("/data/feedback/feedback-1.txt")).toBeTruthy();
    expect(postMessage).toHaveBeenCalledWith({ cmd: "save_feedback", args: { message: "The Capture button is great." } });
    expect((field as HTMLTextAreaElement).value).toBe("");
  });

  it("shows a failed save under the field and keeps the message", async () => {
    fakeHost({
      app_info: () => ({ version: "0.1.0", os: "windows" }),
      save_feedback: () => {
        throw "Couldn't save the message: disk full";
      },
    });
    render(<MainShell initialRoute="feedback" timelineDeps={timelineDeps()} />);
    const field = screen.getByRole("textbox", { name: "Message" });
    fireEvent.change(field, { target: { value: "Please add PDF export" } });
    fireEvent.click(screen.getByRole("button", { name: "Save message" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Couldn't save the message: disk full"));
    expect((field as HTMLTextAreaElement).value).toBe("Please add PDF export");
  });
});

describe("MainShell in a Wayland session", () => {
  it("no longer sends the user to an X11 session: capture works through the desktop portal", async () => {
    fakeHost({ app_info: () => ({ version: "0.1.0", os: "linux", session: "wayland" }) });
    // The shortcut is read for app_info's system, so its answer has arrived once that is asked.
    const readShortcut = vi.fn(async () => "CmdOrCtrl+Shift+G");
    render(<MainShell initialRoute="timeline" timelineDeps={timelineDeps()} readShortcut={readShortcut} />);
    await waitFor(() => expect(readShortcut).toHaveBeenCalledWith("linux"));
    expect(screen.queryByText(/X11 session/)).toBeNull();
  });
});
