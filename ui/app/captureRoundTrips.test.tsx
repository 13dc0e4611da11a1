// @vitest-environment jsdom
// One whole capture in the overlay window, started the way a window's page starts and run
// with the product's own wiring, over a stand-in host that answers every command (the SQL
// bridge on a real in-memory database). Counts what the page asks the host, by command.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost } from "../bridge/fakeHost";
import { ANSWER, READY, RECOGNISED } from "../screens/overlay/testHarness";
import { SCREEN_LABEL } from "../screens/overlay/overlayState";
import type { SqlValue } from "../store/database";
import { writeSetting } from "../store/settings";
import { openTestDatabase } from "../store/testDatabase";
import { PageScreen } from "./PageScreen";
import { startPage } from "./startPage";

// jsdom has neither pointer events nor object addresses for blobs.
beforeAll(() => {
  class TestPointerEvent extends MouseEvent {
    readonly pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  vi.stubGlobal("PointerEvent", TestPointerEvent);
  HTMLElement.prototype.setPointerCapture = vi.fn();
  URL.createObjectURL = vi.fn(() => "blob:screenshot");
  URL.revokeObjectURL = vi.fn();
});

afterEach(() => {
  cleanup();
  removeFakeHost();
});

interface Call {
  cmd: string;
  query?: string;
}

async function hostWithDatabase(calls: Call[]) {
  const db = await openTestDatabase();
  installFakeHost(async ({ cmd, args }) => {
    calls.push(typeof args.query === "string" ? { cmd, query: args.query } : { cmd });
    const values = (args.values ?? []) as SqlValue[];
    switch (cmd) {
      case "app_info":
        return { version: "0.1.0", os: "linux" };
      case "model_status":
        return READY;
      case "get_screenshot":
        return "png";
      case "capture_selection":
        return RECOGNISED;
      case "run_llama":
        return ANSWER;
      case "sql:status":
        return { path: "vellumkite.db", state: "ready", problem: null };
      case "sql:select":
        return db.select(String(args.query), values);
      case "sql:execute":
        return db.execute(String(args.query), values);
      default:
        return null;
    }
  });
  return db;
}

function countByCommand(calls: readonly Call[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const { cmd } of calls) counts[cmd] = (counts[cmd] ?? 0) + 1;
  return counts;
}

describe("one capture in the overlay window", () => {
  it.each([
    ["single", false],
    ["repeat", false],
    ["single", true],
  ] as const)("in %s mode, copying at once %s, asks app_info and model_status once each", async (mode, copyAtOnce) => {
    const calls: Call[] = [];
    const db = await hostWithDatabase(calls);
    await writeSetting(db, "copyAtOnce", copyAtOnce);
    await writeSetting(db, "lastRegion", JSON.stringify({ x: 100, y: 100, w: 300, h: 200, viewW: innerWidth, viewH: innerHeight }));
    window.location.hash = `#/overlay?mode=${mode}`;

    const route = startPage(window);
    render(<PageScreen route={route} />);
    if (mode === "single") {
      const page = (await screen.findByAltText(SCREEN_LABEL)).parentElement as HTMLElement;
      fireEvent.pointerDown(page, { button: 0, pointerId: 7, clientX: 100, clientY: 100 });
      fireEvent.pointerMove(page, { pointerId: 7, clientX: 400, clientY: 300 });
      fireEvent.pointerUp(page, { pointerId: 7, clientX: 400, clientY: 300 });
    }
    await waitFor(() => expect(calls.map((call) => call.cmd)).toContain("show_panel"));

    // Copying at once, the model's check is the background page's: the overlay hands it over.
    const work = copyAtOnce ? { "shell:emit_to": 1 } : { run_llama: 1 };
    expect(countByCommand(calls)).toMatchObject({ app_info: 1, model_status: 1, capture_selection: 1, ...work });
    expect(countByCommand(calls).run_llama ?? 0).toBe(copyAtOnce ? 0 : 1);
    // The saved entry is read back before it is copied: what is copied is what was stored.
    const readBack = calls.findIndex((call) => call.query === "SELECT * FROM captures WHERE id = ?");
    const copied = calls.findIndex((call) => call.cmd === "shell:clipboard_write_text");
    expect(readBack).toBeGreaterThan(-1);
    expect(copied).toBeGreaterThan(readBack);
    expect(document.documentElement.getAttribute("data-os")).toBe("linux");
  });
});
