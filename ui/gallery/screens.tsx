// The result panel and the welcome page in their states, for screenshots: a stand-in host
// answers the few commands they send, and a small in-memory table answers the store.
import { useEffect } from "react";
import type { ModelStatus } from "../shared/hostTypes";
import { deliverEvent } from "../bridge/events";
import { installFakeHost } from "../bridge/fakeHost";
import { CleanerError } from "../cleaners/errors";
import { ResultPanel } from "../screens/panel/ResultPanel";
import type { CleanFunction } from "../screens/shared/cleaningController";
import { WelcomeScreen } from "../screens/welcome/WelcomeScreen";
import { block, part, table } from "../structuring/testing";
import type { CaptureEntry, CleanRecord, Part } from "../shared/types";
import type { CaptureRow } from "../store/captures";
import type { Database, SqlRow, SqlValue } from "../store/database";

const MODEL_SIZE = 2_497_281_120;

function modelStatus(state: ModelStatus["state"]): ModelStatus {
  return { state, id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: MODEL_SIZE, error: null };
}

/** Answers host commands from a table; anything else is refused as an unknown command. */
function installHost(replies: Record<string, () => unknown>): void {
  installFakeHost(({ cmd }) => {
    const reply = replies[cmd];
    if (!reply) throw `unknown command: ${cmd}`;
    return reply();
  });
}

/** A store holding one capture row and some settings, enough for these screens to read. */
function sceneDatabase(rows: CaptureRow[], settings: Record<string, string>): Database {
  return {
    async select<Row extends object = SqlRow>(query: string, values: readonly SqlValue[] = []): Promise<Row[]> {
      if (query.startsWith("SELECT * FROM captures WHERE id = ?")) return rows.filter((row) => row.id === values[0]) as Row[];
      if (query.startsWith("SELECT * FROM captures")) return rows as Row[];
      if (query === "SELECT key, value FROM settings") return Object.entries(settings).map(([key, value]) => ({ key, value })) as Row[];
      if (query.startsWith("SELECT value FROM settings WHERE key = ?")) {
        const value = settings[String(values[0])];
        return (value === undefined ? [] : [{ value }]) as Row[];
      }
      return [];
    },
    async execute() {
      return { rowsAffected: 1, lastInsertId: null };
    },
  };
}

const original: Part[] = [
  part([
    block("heading", ["Launch review with Dana Whitfield"], { level: 1 }),
    block("paragraph", [
      "We agreed to move the public launch to Thursday 12 June. Dana will send the",
      "revised plan to dana.whitfield@northwind.example before Monday.",
    ]),
    block("list", ["- Freeze the release branch on Tuesday", "- Ask Sam Okafor (+44 20 7946 0958) for the press list", "- Update the pricing page"]),
    table([
      ["Item", "Owner", "Due"],
      ["Release notes", "Dana", "Wed"],
      ["Support macros", "Priya", "Thu"],
    ]),
  ]),
];

const cleaned: Part[] = [
  part([
    block("heading", ["Launch review with Person A"], { level: 1 }),
    block("paragraph", ["We agreed to move the public launch to Thursday 12 June. Person A will send the revised plan to [email] before Monday."]),
    block("list", ["Freeze the release branch on Tuesday", "Ask Person B ([phone]) for the press list", "Update the pricing page"]),
    table([
      ["Item", "Owner", "Due"],
      ["Release notes", "Person A", "Wed"],
      ["Support macros", "Person C", "Thu"],
    ]),
  ]),
];

const record: CleanRecord = {
  cleaners: ["personal"],
  parts: cleaned,
  report: { cleaners: ["personal"], replaced: { person: 3, email: 1, phone: 1 }, terms: 0, rewritten: 0, changed: null },
  at: new Date().toISOString(),
};

function rowOf(id: number, format: CaptureEntry["format"], clean: CleanRecord | null): CaptureRow {
  const words = original.reduce((sum, one) => sum + one.meta.wordCount, 0);
  return {
    id,
    created_at: new Date(Date.now() - 60_000).toISOString(),
    kind: "capture",
    format,
    word_count: words,
    line_count: 10,
    block_count: 4,
    os: "linux",
    model_id: "qwen3-4b-instruct-2507",
    model_version: "q4_k_m-1",
    plain_text: "",
    tree_json: JSON.stringify(original),
    pinned: 0,
    source_name: null,
    clean_json: clean ? JSON.stringify(clean) : null,
  };
}

const never = () => new Promise<never>(() => undefined);

interface PanelSetup {
  format: CaptureEntry["format"];
  clean: CleanRecord | null;
  cleaners: string;
  auto: { auto: string; message: string | null } | null;
  cleanWith?: CleanFunction;
  id?: number;
}

const PANEL_SCENES: Record<string, PanelSetup> = {
  copied: { format: "plain", clean: null, cleaners: "", auto: { auto: "copied", message: null } },
  refused: { format: "plain", clean: null, cleaners: "", auto: { auto: "clipboard", message: "The clipboard refused the copy: another program holds it" } },
  checking: { format: "plain", clean: null, cleaners: "", auto: { auto: "draft", message: null } },
  draftonly: { format: "plain", clean: null, cleaners: "", auto: { auto: "draft-only", message: null } },
  markdown: { format: "markdown", clean: null, cleaners: "", auto: null },
  visual: { format: "visual", clean: null, cleaners: "", auto: null },
  rich: { format: "rich", clean: null, cleaners: "", auto: null },
  cleaned: { format: "plain", clean: record, cleaners: "personal", auto: null },
  popover: { format: "plain", clean: null, cleaners: "secrets,personal", auto: null },
  cleaning: {
    format: "plain",
    clean: null,
    cleaners: "secrets,personal",
    auto: { auto: "cleaning", message: null },
    cleanWith: (_db, _entry, _cleaners, options) => {
      setTimeout(() => options.onProgress?.({ cleaner: "personal", done: 2, total: 5 }), 200);
      return never();
    },
  },
  failed: {
    format: "plain",
    clean: null,
    cleaners: "personal",
    auto: { auto: "cleaning", message: null },
    cleanWith: async () => {
      throw new CleanerError("personal", "The personal details check didn't hold up. Nothing was copied.");
    },
  },
  unavailable: { format: "plain", clean: null, cleaners: "", auto: null, id: 99 },
};

export function PanelScene({ scene }: { scene: string }) {
  const setup = PANEL_SCENES[scene] ?? PANEL_SCENES.copied;
  const id = 7;
  installHost({ app_info: () => ({ version: "0.1.0", os: "linux" }), "shell:emit": () => null });
  const settings: Record<string, string> = { cleaners: setup.cleaners };
  if (setup.auto) settings.lastAutoCopy = JSON.stringify({ id, ...setup.auto });
  const db = sceneDatabase([rowOf(id, setup.format, setup.clean)], settings);

  useEffect(() => {
    if (scene !== "popover") return;
    // Opens the popover as soon as the panel has loaded.
    const timer = setInterval(() => {
      const button = document.querySelector<HTMLButtonElement>(".clean-button");
      if (!button) return;
      clearInterval(timer);
      button.click();
    }, 50);
    return () => clearInterval(timer);
  }, [scene]);

  return (
    <ResultPanel
      captureId={setup.id ?? id}
      services={{
        openDatabase: async () => db,
        clean: setup.cleanWith,
        clipboard: { writeText: async () => undefined, writeHtml: async () => undefined },
      }}
    />
  );
}

interface WelcomeSetup {
  model: ModelStatus["state"];
  captures: number;
  progress?: { received: number; phase: "downloading" | "verifying" };
  downloadFails?: string;
}

const WELCOME_SCENES: Record<string, WelcomeSetup> = {
  missing: { model: "missing", captures: 0 },
  downloading: { model: "partial", captures: 0, progress: { received: 1_043_000_000, phase: "downloading" } },
  verifying: { model: "partial", captures: 0, progress: { received: MODEL_SIZE, phase: "verifying" } },
  failed: { model: "partial", captures: 0, downloadFails: "The model download was interrupted: Connection reset by peer" },
  ready: { model: "ready", captures: 0 },
  done: { model: "ready", captures: 1 },
};

export function WelcomeScene({ scene }: { scene: string }) {
  const setup = WELCOME_SCENES[scene] ?? WELCOME_SCENES.missing;
  installHost({
    app_info: () => ({ version: "0.1.0", os: "linux" }),
    screen_permission: () => "not_required",
    model_status: () => modelStatus(setup.model),
    download_model: () => (setup.downloadFails ? Promise.reject(setup.downloadFails) : never()),
  });
  const db = sceneDatabase(setup.captures > 0 ? [rowOf(1, "plain", null)] : [], { captureShortcut: "Control+Shift+G" });

  useEffect(() => {
    const timer = setTimeout(() => {
      if (setup.progress) deliverEvent("model-progress", { ...setup.progress, total: MODEL_SIZE });
      if (setup.downloadFails) document.querySelector<HTMLButtonElement>(".download-button")?.click();
    }, 400);
    return () => clearTimeout(timer);
  }, [setup]);

  return <WelcomeScreen onFinish={() => undefined} openDatabase={async () => db} />;
}

/**
 * What the main window's Captures page is handed in the gallery: an empty timeline with the
 * capture shortcut stored, so that its empty page shows as it does on a first start.
 */
export function emptyTimeline(shortcut: string) {
  const db = sceneDatabase([], { captureShortcut: shortcut });
  return {
    openDatabase: async () => db,
    host: { appInfo: async () => ({ version: "0.1.0", os: "linux" as const }), startCapture: async () => null },
  };
}
