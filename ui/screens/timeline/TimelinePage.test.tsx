// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastHost } from "../../components/ToastHost";
import { toastQueue } from "../../components/toasts";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Block, CaptureKind, Part } from "../../shared/types";
import { getCapture, saveCapture, setCleanRecord, setPinned } from "../../store/captures";
import { writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, cleanRecord, part } from "../../structuring/testing";
import type { TimelineDeps } from "./deps";
import { TimelinePage } from "./TimelinePage";

let db: TestDatabase;

function recordingClipboard(): ClipboardWriter & { writes: { text: string; html?: string }[] } {
  const writes: { text: string; html?: string }[] = [];
  return {
    writes,
    writeText: async (text) => void writes.push({ text }),
    writeHtml: async (html, text) => void writes.push({ html, text }),
  };
}

function showPage(overrides: Partial<TimelineDeps> = {}, select: number | null = null) {
  const clipboard = recordingClipboard();
  const startCapture = vi.fn(async () => null);
  const deps: Partial<TimelineDeps> = {
    host: { appInfo: async () => ({ version: "0.1.0", os: "linux" }), startCapture },
    openDatabase: async () => db,
    clipboard,
    capturesChanged: () => undefined,
    onCapturesChanged: () => () => undefined,
    wait: (task) => {
      const timer = setTimeout(task, 0);
      return () => clearTimeout(timer);
    },
    ...overrides,
  };
  // As the product renders it: in strict mode, whose effects run, stop and run again.
  render(
    <StrictMode>
      <TimelinePage banner={null} onDismissBanner={() => undefined} select={select} os="linux" deps={deps} />
      <ToastHost />
    </StrictMode>,
  );
  return { clipboard, startCapture };
}

/** A local time `days` days back at this hour and minute. */
function localTime(days: number, hour: number, minute: number): string {
  const date = new Date();
  date.setDate(date.getDate() - days);
  date.setHours(hour, minute, 0, 0);
  return date.toISOString();
}

function partAt(blocks: Block[], capturedAt: string): Part {
  const made = part(blocks);
  return { ...made, meta: { ...made.meta, capturedAt } };
}

async function save(blocks: Block[], capturedAt: string, kind: CaptureKind = "capture", source: string | null = null) {
  return saveCapture(db, [partAt(blocks, capturedAt)], "plain", kind, source);
}

const rows = () => screen.queryAllByRole("option");
const rowTitles = () => rows().map((row) => row.querySelector(".capture-row-title")?.textContent);
const selectedTitles = () => rows().filter((row) => row.getAttribute("aria-selected") === "true").map((row) => row.querySelector(".capture-row-title")?.textContent);
const dayHeadings = () => [...document.querySelectorAll(".day-heading")].map((heading) => heading.textContent);
const previewText = () => document.querySelector(".detail-body .preview")?.textContent ?? "";
const pane = () => screen.getByRole("region", { name: "Preview" });
const searchBox = () => screen.getByRole("searchbox", { name: "Search captured text" });
const list = () => screen.getByRole("listbox", { name: "Captures, newest first" });
const lastToast = () => toastQueue.snapshot().at(-1);

beforeEach(async () => {
  db = await openTestDatabase();
});

afterEach(() => {
  cleanup();
  act(() => toastQueue.clear());
});

/** Three entries: two today, one at 23:59 yesterday; the newest starts with a heading. */
async function arrangeThree(): Promise<number[]> {
  const ids = [
    await save([block("paragraph", ["Late last night, beta notes"])], localTime(1, 23, 59)),
    await save([block("paragraph", ["Alpha paragraph of this morning"])], new Date(Date.now() - 120_000).toISOString()),
    await save([block("heading", ["Launch plan"]), block("paragraph", ["Ship on Friday with beta testers"])], new Date(Date.now() - 60_000).toISOString()),
  ];
  return ids;
}

describe("TimelinePage list and preview", () => {
  it("lists entries newest first under their days, selects the first and previews it", async () => {
    await arrangeThree();
    showPage();
    await waitFor(() => expect(rowTitles()).toEqual(["Launch plan", "Alpha paragraph of this morning", "Late last night, beta notes"]));
    expect(dayHeadings()).toEqual(["Today", "Yesterday"]);
    expect(rows()[0].querySelector(".capture-row-snippet")?.textContent).toBe("Ship on Friday with beta testers");
    expect(selectedTitles()).toEqual(["Launch plan"]);
    expect(within(pane()).getByRole("heading", { level: 2 }).textContent).toBe("Launch plan");
    expect(within(pane()).getByText(/^Today at .+ · 8 words$/)).toBeTruthy();
    await waitFor(() => expect(previewText()).toBe("Launch plan\n\nShip on Friday with beta testers"));
  });

  it("tags sessions, documents, pinned and cleaned entries, and says what made a session", async () => {
    const session = await saveCapture(
      db,
      ["one", "two", "three"].map((text, index) => partAt([block("paragraph", [`Area ${text}`])], new Date(Date.now() - 9_000 + index).toISOString())),
      "plain",
      "session",
    );
    const title = block("heading", ["Service agreement"]);
    const document = await save([title, block("paragraph", ["Clause text"])], new Date(Date.now() - 5_000).toISOString(), "document", "contract.pdf");
    await setPinned(db, document, true);
    await setCleanRecord(db, document, cleanRecord([partAt([title, block("paragraph", ["Clause [hidden]"])], new Date().toISOString())]));
    showPage({}, session);
    await waitFor(() => expect(rows()).toHaveLength(2));
    const tags = rows().map((row) => [...row.querySelectorAll(".capture-tag")].map((tag) => tag.textContent));
    expect(tags).toEqual([["Pinned", "Document", "Cleaned"], ["3 areas"]]);
    expect(within(pane()).getByText(/ · 6 words · Collect session of 3 areas$/)).toBeTruthy();

    fireEvent.click(rows()[0]);
    expect(within(pane()).getByText(/ · 4 words · contract\.pdf$/)).toBeTruthy();
    expect(within(pane()).getByRole("radiogroup", { name: "Version" })).toBeTruthy();
    await waitFor(() => expect(previewText()).toBe("Service agreement\n\nClause [hidden]"));
    fireEvent.click(within(pane()).getByRole("radio", { name: "Original" }));
    await waitFor(() => expect(previewText()).toBe("Service agreement\n\nClause text"));
  });

  it("counts a session of one area as one area", async () => {
    const session = await saveCapture(db, [partAt([block("paragraph", ["Only area"])], new Date().toISOString())], "plain", "session");
    showPage({}, session);
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(rows()[0].querySelector(".capture-tag")?.textContent).toBe("1 area");
    expect(within(pane()).getByText(/ · 2 words · Collect session of 1 area$/)).toBeTruthy();
  });
});

describe("TimelinePage search and filter", () => {
  it("narrows the list as the user types, and says when nothing matches", async () => {
    await arrangeThree();
    showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.change(searchBox(), { target: { value: "BETA" } });
    await waitFor(() => expect(rowTitles()).toEqual(["Launch plan", "Late last night, beta notes"]));

    fireEvent.change(searchBox(), { target: { value: "nowhere else" } });
    const status = await screen.findByRole("status");
    expect(within(status).getByRole("heading").textContent).toBe("No matches");
    expect(status.textContent).toContain("Nothing you've captured contains “nowhere else”.");

    fireEvent.click(screen.getByRole("radio", { name: "Pinned" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toContain("Nothing pinned contains “nowhere else”."));
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toContain("Nothing pinned yet"));
    expect(screen.getByRole("status").textContent).toContain("Pin a capture to keep it, whatever your retention setting.");
    fireEvent.click(screen.getByRole("button", { name: "Show all" }));
    await waitFor(() => expect(rows()).toHaveLength(3));
  });

  it("with nothing stored offers a capture and names the shortcut's keys", async () => {
    await writeSetting(db, "captureShortcut", "Control+Alt+K");
    const { startCapture } = showPage();
    const status = await screen.findByRole("status");
    expect(within(status).getByRole("heading").textContent).toBe("Nothing captured yet");
    expect(status.textContent).toContain("Drag over any text on your screen and it'll be on your clipboard, and here.");
    expect([...status.querySelectorAll("kbd")].map((cap) => cap.textContent)).toEqual(["Ctrl", "Alt", "K"]);
    expect(status.textContent).toContain("or press ");
    fireEvent.click(within(status).getByRole("button", { name: "Capture text" }));
    expect(startCapture).toHaveBeenCalledWith("single");
  });
});

describe("TimelinePage actions", () => {
  it("copies with the button and with Ctrl+C, in the default format, to the clipboard it was handed", async () => {
    await arrangeThree();
    await writeSetting(db, "defaultFormat", "markdown");
    const { clipboard } = showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(within(pane()).getByRole("button", { name: /^Copy/ }));
    await waitFor(() => expect(clipboard.writes).toEqual([{ text: "## Launch plan\n\nShip on Friday with beta testers" }]));
    expect(lastToast()?.text).toBe("Copied as Markdown");

    fireEvent.click(rows()[2], { shiftKey: true });
    expect(selectedTitles()).toHaveLength(1);
    fireEvent.click(rows()[0]);
    fireEvent.click(rows()[2], { shiftKey: true });
    expect(selectedTitles()).toHaveLength(3);
    expect(within(pane()).getByRole("heading", { level: 2 }).textContent).toBe("3 captures");
    fireEvent.click(within(pane()).getByRole("tab", { name: "Plain" }));
    fireEvent.keyDown(list(), { key: "c", ctrlKey: true });
    await waitFor(() => expect(clipboard.writes).toHaveLength(2));
    expect(clipboard.writes[1].text).toBe(
      "Launch plan\n\nShip on Friday with beta testers\n\nAlpha paragraph of this morning\n\nLate last night, beta notes",
    );
    expect(lastToast()?.text).toBe("Copied 3 captures as plain text");
  });

  it("moves with the arrow keys, selects all with Ctrl+A, and ignores Delete typed in the search field", async () => {
    await arrangeThree();
    showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    list().focus();
    fireEvent.keyDown(list(), { key: "ArrowDown" });
    fireEvent.keyDown(list(), { key: "ArrowDown" });
    fireEvent.keyDown(list(), { key: "ArrowDown" });
    expect(selectedTitles()).toEqual(["Late last night, beta notes"]);
    fireEvent.keyDown(list(), { key: "ArrowUp" });
    expect(selectedTitles()).toEqual(["Alpha paragraph of this morning"]);
    fireEvent.keyDown(list(), { key: "a", ctrlKey: true });
    expect(selectedTitles()).toHaveLength(3);
    expect(within(pane()).getByRole("button", { name: "Delete 3 captures" })).toBeTruthy();

    searchBox().focus();
    fireEvent.keyDown(searchBox(), { key: "Delete" });
    fireEvent.keyDown(searchBox(), { key: "Backspace" });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(rows()).toHaveLength(3);
    expect(db.statements.some((statement) => statement.query.startsWith("DELETE"))).toBe(false);

    fireEvent.keyDown(document.body, { key: "f", ctrlKey: true });
    expect(document.activeElement).toBe(searchBox());
    fireEvent.keyDown(searchBox(), { key: "ArrowDown" });
    expect(document.activeElement).toBe(list());
  });

  it("deletes with the key and brings the same entries back with Undo", async () => {
    const ids = await arrangeThree();
    const before = await getCapture(db, ids[1]);
    showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(rows()[1]);
    fireEvent.keyDown(list(), { key: "Delete" });
    await waitFor(() => expect(rowTitles()).toEqual(["Launch plan", "Late last night, beta notes"]));
    expect(selectedTitles()).toEqual(["Late last night, beta notes"]);
    expect(await getCapture(db, ids[1])).toBeNull();

    const toast = await screen.findByText("Capture deleted");
    fireEvent.click(within(toast.closest(".toast") as HTMLElement).getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(selectedTitles()).toEqual(["Alpha paragraph of this morning"]);
    expect(await getCapture(db, ids[1])).toEqual(before);
  });

  it("pins the selected entry from the preview pane", async () => {
    await arrangeThree();
    showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(within(pane()).getByRole("button", { name: "Pin" }));
    await waitFor(() => expect(within(pane()).getByRole("button", { name: "Unpin" }).getAttribute("aria-pressed")).toBe("true"));
    expect(rows()[0].textContent).toContain("Pinned");
    expect(lastToast()?.text).toBe("Pinned. It stays whatever your retention setting.");
  });
});
