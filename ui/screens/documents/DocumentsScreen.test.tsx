// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CleanAbortedError } from "../../cleaners";
import { DocumentError, readDocument, type ReadDocumentOptions } from "../../documents";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { ModelRequest } from "../../structuring/modelRequest";
import type { CaptureEntry, CleanerId, Part } from "../../shared/types";
import { listCaptures } from "../../store/captures";
import { readStructuringSpeed, writeSetting, writeStructuringSpeed } from "../../store/settings";
import { openTestDatabase } from "../../store/testDatabase";
import { block, cleanRecord, part } from "../../structuring/testing";
import type { CleanFunction } from "../shared/cleaningController";
import type { DocumentsDeps } from "./deps";
import { DocumentsScreen, KINDS_LIST, LONG_READING_GO_ON, LONG_READING_STOP, LONG_READING_TITLE } from "./DocumentsScreen";
import { documentFailure, NO_MODEL_SENTENCE } from "./documentsController";

afterEach(cleanup);

const READY = { state: "ready", id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: 1, error: null } as const;

/** The stand-in model: every request's lines become one paragraph. */
async function paragraphModel(request: ModelRequest): Promise<string> {
  const ids = (JSON.parse(request.schema) as { properties: { lines: { prefixItems: { properties: { id: { const: number } } }[] } } }).properties.lines.prefixItems.map((item) => item.properties.id.const);
  return JSON.stringify({ blocks: [{ type: "paragraph", lineIds: ids }], dropped: [] });
}

function clipboard(): ClipboardWriter & { writes: string[] } {
  const writes: string[] = [];
  return {
    writes,
    writeText: async (text) => void writes.push(text),
    writeHtml: async (html) => void writes.push(html),
  };
}

function file(name: string, text: string) {
  const bytes = new TextEncoder().encode(text);
  return { name, size: bytes.length, arrayBuffer: async () => bytes.buffer.slice(0) as ArrayBuffer };
}

interface Setup {
  cleaners?: CleanerId[];
  modelState?: "ready" | "missing";
  read?: (options: ReadDocumentOptions) => Promise<Part>;
  clean?: CleanFunction;
  dropped?: DocumentsDeps["droppedFile"];
  run?: DocumentsDeps["runModel"];
}

async function showWindow({ cleaners = [], modelState = "ready", read, clean, dropped, run }: Setup = {}) {
  const db = await openTestDatabase();
  await writeSetting(db, "cleaners", cleaners);
  await writeSetting(db, "defaultFormat", "markdown");
  const board = clipboard();
  const host = {
    appInfo: vi.fn(async () => ({ version: "0.1.0", os: "linux" as const })),
    modelStatus: vi.fn(async () => ({ ...READY, state: modelState })),
    closeWindow: vi.fn(async () => null),
    openMain: vi.fn(async () => null),
  };
  const changes: string[] = [];
  let clock = 0;
  const deps: Partial<DocumentsDeps> = {
    host,
    openDatabase: async () => db,
    readDocument: read ?? readDocument,
    runModel: run ?? paragraphModel,
    clipboard: board,
    clean: clean ?? (async (_db, entry) => entry),
    capturesChanged: () => changes.push("captures-changed"),
    report: () => undefined,
    // Every look at the clock is 10 ms later, so model requests take time.
    ticker: { now: () => (clock += 10), every: () => () => undefined },
    droppedFile: dropped ?? (async () => Promise.reject("Nothing was dropped on this window")),
  };
  const view = render(<DocumentsScreen deps={deps} />);
  await waitFor(() => expect(view.container.querySelector("[data-ready='true']")).not.toBeNull());
  const drop = (...files: ReturnType<typeof file>[]) =>
    fireEvent.drop(screen.getByRole("dialog", { name: "Documents" }), { dataTransfer: { files } });
  return { db, board, host, changes, drop, view };
}

describe("documents window", () => {
  it("reads a dropped Markdown file, saves it as a document entry and copies it in the default format", async () => {
    const { db, board, changes, drop } = await showWindow();
    expect(screen.getByText("Drop a document")).toBeTruthy();
    expect(screen.getByText(KINDS_LIST).textContent).toBe("PDF, Word, PowerPoint, Markdown, Plain text, Rich text or Picture");
    drop(file("notes.md", "# Plan\n\n- one\n- two\n"), file("second.md", "# Ignored"));
    await screen.findByText("Copied as Markdown");
    expect(board.writes).toEqual(["# Plan\n\n- one\n- two"]);
    const [saved] = await listCaptures(db);
    expect([saved.kind, saved.sourceName, saved.format, saved.parts[0].meta.source?.format]).toEqual(["document", "notes.md", "markdown", "md"]);
    expect(changes).toEqual(["captures-changed"]);
    expect(screen.getByRole("heading", { name: "notes.md" })).toBeTruthy();
    expect(screen.getByText("Markdown · 3 words")).toBeTruthy();
    // Keys 1 to 4 choose the format; Ctrl+C copies it.
    fireEvent.keyDown(window, { key: "1" });
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    await screen.findByText("Copied as plain text");
    expect(board.writes[1]).toBe("Plan\n\n- one\n- two");
  });

  it("shows each refusal with its headline and sentence, and Back returns to idle", async () => {
    const { drop, db } = await showWindow();
    drop(file("deck.pptx", "PK\x03\x04"));
    await screen.findByText("This file couldn't be opened");
    expect(screen.getByText("This file looks damaged: its contents could not be unpacked.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    drop(file("empty.txt", ""));
    await screen.findByText("This file is empty");
    expect(await listCaptures(db)).toEqual([]);
    expect(documentFailure(new Error("boom"))).toEqual({ headline: "Couldn't read this document", sentence: "boom" });
  });

  it("shows the no-model view instead of reading, and Set it up opens the welcome page", async () => {
    const read = vi.fn(readDocument);
    const { drop, host } = await showWindow({ modelState: "missing", read });
    expect(screen.getByText("One more step")).toBeTruthy();
    expect(screen.getByText(NO_MODEL_SENTENCE)).toBeTruthy();
    drop(file("a.txt", "text"));
    fireEvent.click(screen.getByRole("button", { name: "Set it up" }));
    await waitFor(() => expect(host.closeWindow).toHaveBeenCalledWith("documents"));
    expect(host.openMain).toHaveBeenCalledWith("welcome");
    expect(read).not.toHaveBeenCalled();
  });

  it("Escape while working stops with nothing saved; Escape while idle closes the window", async () => {
    let finish: (part: Part) => void = () => undefined;
    const read = vi.fn(
      (options: ReadDocumentOptions) =>
        new Promise<Part>((resolve) => {
          options.onProgress?.({ phase: "structuring", done: 1, total: 3, ocrPages: 0 });
          finish = resolve;
        }),
    );
    const { drop, db, host, board } = await showWindow({ read });
    drop(file("long.txt", "text"));
    await screen.findByText("Part 2 of 3");
    expect(screen.getByText("Finding headings, lists and tables")).toBeTruthy();
    expect(screen.getByRole("progressbar", { name: "Reading the document" }).getAttribute("aria-valuenow")).toBe("33");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByText("Drop a document")).toBeTruthy();
    // The run that was under way ends later; its answer is dropped.
    await act(async () => finish(part([block("paragraph", ["late"])])));
    expect(await listCaptures(db)).toEqual([]);
    expect(board.writes).toEqual([]);
    expect(host.closeWindow).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(host.closeWindow).toHaveBeenCalledWith("documents");
    // The stop error itself also returns to idle without a message.
    read.mockRejectedValueOnce(new DocumentError("stopped", "Stopped. Nothing was copied."));
    drop(file("b.txt", "text"));
    await waitFor(() => expect(screen.getByText("Drop a document")).toBeTruthy());
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("saves before cleaning: a stopped clean keeps the original and copies nothing, a finished one copies the cleaned text", async () => {
    let stopClean = false;
    const clean: CleanFunction = async (_db, entry: CaptureEntry, _cleaners, options) => {
      if (stopClean) {
        await new Promise((_, reject) => options.signal?.addEventListener("abort", () => reject(new CleanAbortedError())));
      }
      return { ...entry, cleaned: cleanRecord([part([block("paragraph", ["cleaned"])])]) };
    };
    const first = await showWindow({ cleaners: ["secrets"], clean });
    first.drop(file("a.md", "Secret text"));
    await screen.findByText("Cleaned and copied as Markdown");
    expect(first.board.writes).toEqual(["cleaned"]);
    cleanup();

    stopClean = true;
    const second = await showWindow({ cleaners: ["secrets"], clean });
    second.drop(file("b.md", "Secret text"));
    await screen.findByText("Nothing is copied until it's done.");
    expect((await listCaptures(second.db)).map((entry) => entry.sourceName)).toEqual(["b.md"]);
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await waitFor(() => expect(screen.queryByText("Nothing is copied until it's done.")).toBeNull());
    expect(second.board.writes).toEqual([]);
    expect((await listCaptures(second.db))[0].cleaned).toBeNull();
  });

  it("stops the clean under way when another file comes, and starts its model runs only once the clean's run has ended", async () => {
    const runs: string[] = [];
    let endCleanRun = () => undefined as void;
    const clean: CleanFunction = async (_db, entry: CaptureEntry, _cleaners, options) => {
      if (entry.sourceName === "a.md") {
        runs.push("clean a starts");
        await new Promise<void>((resolve) => (endCleanRun = resolve));
        runs.push("clean a ends");
        if (options.signal?.aborted) throw new CleanAbortedError();
      }
      return { ...entry, cleaned: cleanRecord([part([block("paragraph", [`cleaned ${entry.sourceName}`])])]) };
    };
    const run = async (request: ModelRequest) => {
      runs.push("structuring");
      return paragraphModel(request);
    };
    const { board, drop } = await showWindow({ cleaners: ["secrets"], clean, run });
    drop(file("a.md", "Secret text"));
    await screen.findByText("Nothing is copied until it's done.");
    drop(file("b.txt", "Other text"));
    await screen.findByText("Reading");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(runs).toEqual(["clean a starts"]);
    endCleanRun();
    await screen.findByText("Cleaned and copied as Markdown");
    expect(runs).toEqual(["clean a starts", "clean a ends", "structuring"]);
    expect(board.writes).toEqual(["cleaned b.txt"]);
  });

  it("asks the host for a dropped file only when the view gave the page none", async () => {
    const dropped = vi.fn(async () => file("kept.md", "# Kept"));
    const { board, drop } = await showWindow({ dropped });
    drop(file("given.md", "# Given"));
    await screen.findByText("Copied as Markdown");
    expect(dropped).not.toHaveBeenCalled();
    drop();
    await waitFor(() => expect(board.writes).toEqual(["# Given", "# Kept"]));
    expect(dropped).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("heading", { name: "kept.md" })).toBeTruthy();
  });

  it("says why when the host cannot hand over a drop, and saves nothing", async () => {
    const dropped = vi.fn(async () => Promise.reject(new Error("A folder can't be read. Drop a file instead")));
    const { drop, board, db } = await showWindow({ dropped });
    const root = screen.getByRole("dialog", { name: "Documents" });
    fireEvent.dragEnter(root);
    drop();
    expect(await screen.findByText("Couldn't read this document")).toBeTruthy();
    expect(screen.getByText("A folder can't be read. Drop a file instead")).toBeTruthy();
    expect(root.classList.contains("is-over")).toBe(false);
    expect(board.writes).toEqual([]);
    expect(await listCaptures(db)).toEqual([]);
  });

  it("says how long structuring takes and asks before a reading estimated past ten minutes", async () => {
    const runModel = vi.fn(paragraphModel);
    // 400 lines at the cautious 3 s a line: 20 minutes.
    const text = Array.from({ length: 400 }, (_, i) => `Line ${i + 1}`).join("\n");
    const { drop, db, board } = await showWindow({ run: runModel });
    drop(file("long.txt", text));
    expect(await screen.findByRole("alertdialog", { name: LONG_READING_TITLE })).toBeTruthy();
    expect(screen.getAllByText(/5 model requests, about 20 minutes on this computer/).length).toBeGreaterThan(0);
    expect(runModel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: LONG_READING_STOP }));
    expect(screen.getByText("Drop a document")).toBeTruthy();
    expect(await listCaptures(db)).toEqual([]);
    expect(runModel).not.toHaveBeenCalled();

    drop(file("long.txt", text));
    fireEvent.click(await screen.findByRole("button", { name: LONG_READING_GO_ON }));
    await screen.findByText("Copied as Markdown");
    expect(runModel).toHaveBeenCalledTimes(5);
    expect(board.writes).toHaveLength(1);
    expect((await readStructuringSpeed(db))?.lines).toBe(400);

    // A short one goes ahead at once, its estimate shown while it works.
    await writeStructuringSpeed(db, { secondsPerLine: 1, lines: 100 });
    fireEvent.click(screen.getByRole("button", { name: "Read another document" }));
    drop(file("short.txt", "One line"));
    await screen.findByText("Copied as Markdown");
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("reads a chosen file and marks the window while a file is dragged over it", async () => {
    const { board } = await showWindow();
    const root = screen.getByRole("dialog", { name: "Documents" });
    fireEvent.dragEnter(root);
    fireEvent.dragEnter(screen.getByText("Let go to read it"));
    fireEvent.dragLeave(screen.getByText("Let go to read it"));
    expect(root.classList.contains("is-over")).toBe(true);
    fireEvent.dragLeave(root);
    expect(root.classList.contains("is-over")).toBe(false);
    const input = screen.getByTestId("document-chooser") as HTMLInputElement;
    expect(input.accept).toBe(".pdf,.docx,.pptx,.md,.markdown,.txt,.text,.rtf,.png,.jpg,.jpeg");
    // jsdom's File has no arrayBuffer(); the webview's has.
    const chosen = Object.assign(new File(["# Chosen"], "chosen.md"), { arrayBuffer: file("x", "# Chosen").arrayBuffer });
    fireEvent.change(input, { target: { files: [chosen] } });
    await screen.findByText("Copied as Markdown");
    expect(board.writes).toEqual(["# Chosen"]);
  });
});
