// A host, model, clipboard and clock for the overlay's tests, over a real in-memory database.
// Every outside call is noted in `log`, in order, so tests can check what happened when.
import { vi } from "vitest";
import type { AppInfo, ModelStatus, RecognitionResult } from "../../shared/hostTypes";
import type { ClipboardWriter } from "../../render/copyCaptures";
import { writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import type { LayoutCheckRequest } from "../engine/layoutCheck";
import type { OverlayDeps, OverlayHost } from "./deps";
import type { Ticker } from "./modelClock";

export const READY: ModelStatus = {
  state: "ready",
  id: "qwen3-4b-instruct-2507",
  version: "q4_k_m-1",
  size: 2_500_000_000,
  error: null,
};

export const RECOGNISED: RecognitionResult = {
  lines: [
    { text: "Quarterly report", box: { x: 0.05, y: 0.1, w: 0.5, h: 0.2 }, confidence: null },
    { text: "Revenue grew by four percent.", box: { x: 0.05, y: 0.5, w: 0.8, h: 0.15 }, confidence: null },
  ],
  width: 400,
  height: 120,
};

export const ANSWER =
  '{"blocks":[{"type":"heading","level":1,"lineIds":[0]},{"type":"paragraph","lineIds":[1]}],"dropped":[]}';

export interface HandClock {
  ticker: Ticker;
  /** Moves time on by `ms`, firing every tick that falls due on the way, in time order. */
  advance(ms: number): void;
  /** How many repeating ticks are set. */
  running(): number;
}

/** A clock that moves only when a test turns it. */
export function handClock(): HandClock {
  let time = 0;
  const ticks = new Set<{ tick: () => void; period: number; next: number }>();
  return {
    ticker: {
      now: () => time,
      every(tick, period) {
        const entry = { tick, period, next: time + period };
        ticks.add(entry);
        return () => void ticks.delete(entry);
      },
    },
    advance(ms) {
      const end = time + ms;
      for (;;) {
        const due = [...ticks].filter((entry) => entry.next <= end).sort((a, b) => a.next - b.next)[0];
        if (!due) break;
        time = due.next;
        due.next += due.period;
        due.tick();
      }
      time = end;
    },
    running: () => ticks.size,
  };
}

export interface Harness {
  deps: OverlayDeps;
  host: { [K in keyof OverlayHost]: ReturnType<typeof vi.fn> & OverlayHost[K] };
  db: TestDatabase;
  clipboard: { writeText: ReturnType<typeof vi.fn>; writeHtml: ReturnType<typeof vi.fn> };
  /** The layout checks handed to the background page, in order. */
  checks: LayoutCheckRequest[];
  log: string[];
  clock: HandClock;
  jsonSetting(key: string): unknown;
  captureCount(): number;
}

/**
 * `copyAtOnce` leaves the setting at its product default (the layout draft is copied at
 * once); without it the setting is off, so the capture waits for the model as before.
 */
export async function overlayHarness({ copyAtOnce = false }: { copyAtOnce?: boolean } = {}): Promise<Harness> {
  const db = await openTestDatabase();
  if (!copyAtOnce) await writeSetting(db, "copyAtOnce", false);
  const log: string[] = [];
  const noted = <A extends unknown[], R>(name: string, answer: (...args: A) => Promise<R>) =>
    vi.fn(async (...args: A) => {
      log.push(name);
      return answer(...args);
    });

  const host = {
    appInfo: noted("app_info", async (): Promise<AppInfo> => ({ version: "0.1.0", os: "linux" })),
    modelStatus: noted("model_status", async () => READY),
    getScreenshot: noted("get_screenshot", async () => new Blob([new Uint8Array([137, 80, 78, 71])], { type: "image/png" })),
    captureSelection: noted("capture_selection", async () => RECOGNISED),
    closeOverlay: noted("close_overlay", async () => null),
    startCapture: noted("start_capture", async () => null),
    openMain: noted("open_main", async () => null),
    showPanel: noted("show_panel", async () => null),
    closeWindow: noted("close_window", async () => null),
  };
  // Counts our writes as the host does; another program's copy makes the count not ours.
  const held = { writes: 0, ours: false };
  const write = async () => {
    held.writes += 1;
    held.ours = true;
    return null;
  };
  const clipboard = {
    writeText: noted("clipboard", write),
    writeHtml: noted("clipboard", write),
  };
  const checks: LayoutCheckRequest[] = [];
  const clock = handClock();
  const deps: OverlayDeps = {
    host: host as unknown as OverlayHost,
    openDatabase: async () => db,
    runModel: vi.fn(async () => ANSWER),
    clipboard: clipboard as ClipboardWriter,
    clipboardHeldWrite: async () => (held.ours ? held.writes : null),
    requestLayoutCheck: noted("layout-check", async (request: LayoutCheckRequest) => {
      checks.push(request);
      return true;
    }),
    sendToCollect: noted("collect-region", async () => undefined),
    capturesChanged: vi.fn(() => void log.push("captures-changed")),
    report: vi.fn(),
    ticker: clock.ticker,
    decodePicture: noted("decode_picture", async () => undefined),
  };
  return {
    deps,
    clock,
    host: host as unknown as Harness["host"],
    db,
    clipboard,
    checks,
    log,
    jsonSetting(key) {
      const rows = db.raw.exec("SELECT value FROM settings WHERE key = ?", [key]);
      const text = rows[0]?.values[0]?.[0];
      return typeof text === "string" ? JSON.parse(text) : undefined;
    },
    captureCount() {
      return Number(db.raw.exec("SELECT COUNT(*) FROM captures")[0]?.values[0]?.[0] ?? 0);
    },
  };
}
