// The user's choices and a few remembered pieces of state, one `settings` row per key,
// every value held as text. Reading the user settings never fails on a bad stored value:
// the default takes its place.
import { CLEANER_IDS, FORMAT_IDS, type CleanerId, type FormatId } from "../shared/types";
import type { Database } from "./database";

export const SETTING_KEYS = [
  "captureShortcut",
  "collectShortcut",
  "defaultFormat",
  "retentionDays",
  "launchAtLogin",
  "cleaners",
  "copyAtOnce",
  "lastRegion",
  "lastAutoCopy",
  "layoutCheck",
  "onboarded",
  "structuringSpeed",
] as const;
export type SettingKey = (typeof SETTING_KEYS)[number];

export type RetentionDays = 7 | 30 | 90 | 0;

export interface RetentionChoice {
  days: RetentionDays;
  label: string;
}

/** Zero keeps entries for ever. */
export const retentionChoices: readonly RetentionChoice[] = [
  { days: 7, label: "7 days" },
  { days: 30, label: "30 days" },
  { days: 90, label: "90 days" },
  { days: 0, label: "Forever" },
];

export interface Settings {
  captureShortcut: string;
  collectShortcut: string;
  defaultFormat: FormatId;
  retentionDays: RetentionDays;
  launchAtLogin: boolean;
  cleaners: CleanerId[];
  /**
   * A single capture puts the layout draft on the clipboard at once and the model checks
   * the layout afterwards; off, the copy waits for the model's layout.
   */
  copyAtOnce: boolean;
}

/** The rectangle last dragged on the overlay, in its CSS pixels, and the overlay's size. */
export interface LastRegion {
  x: number;
  y: number;
  w: number;
  h: number;
  viewW: number;
  viewH: number;
}

/**
 * What happened to the clipboard right after a capture was saved. "draft": the layout
 * draft was copied and the model's check of it follows; "draft-only": the draft was copied
 * and no check follows, since the reading model is not ready.
 */
export interface LastAutoCopy {
  id: number;
  auto: "copied" | "cleaning" | "clipboard" | "error" | "draft" | "draft-only";
  message: string | null;
}

/**
 * How the model's check of a copied draft ended, for the result panel:
 * "copied", the checked layout replaced the draft and was copied in its place; "same", it
 * replaced the draft and reads the same, so the clipboard already held it; "kept", it
 * replaced the draft but something else was copied since the draft, so the clipboard was
 * left alone; "failed", no answer checked out twice and the draft stays; "skipped", the
 * entry was deleted or changed (cleaned, say) meanwhile and was left as it is.
 */
export type LayoutCheckOutcome = "copied" | "same" | "kept" | "failed" | "skipped";

export interface LayoutCheck {
  id: number;
  outcome: LayoutCheckOutcome;
}

export const LAYOUT_CHECK_OUTCOMES: readonly LayoutCheckOutcome[] = ["copied", "same", "kept", "failed", "skipped"];

/** A setting stored as a JSON object, or null when it is missing, not JSON or not an object. */
export function parseRecordSetting(text: string | null): Record<string, unknown> | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text ?? "null");
  } catch {
    return null;
  }
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null;
}

/** The stored outcome record, or null when it is missing or not such a record. */
export function parseLayoutCheck(text: string | null): LayoutCheck | null {
  const parsed = parseRecordSetting(text);
  if (parsed === null) return null;
  const { id, outcome } = parsed;
  const known = LAYOUT_CHECK_OUTCOMES.find((value) => value === outcome);
  return typeof id === "number" && known ? { id, outcome: known } : null;
}

const READ_ALL = "SELECT key, value FROM settings";
const READ_ONE = "SELECT value FROM settings WHERE key = ?";
const WRITE_ONE =
  "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

export function defaultSettings(os: string): Settings {
  const mac = os === "macos";
  return {
    captureShortcut: mac ? "Command+Shift+G" : "Control+Shift+G",
    collectShortcut: mac ? "Command+Shift+Alt+G" : "Control+Shift+Alt+G",
    defaultFormat: "plain",
    retentionDays: 30,
    launchAtLogin: false,
    cleaners: [],
    copyAtOnce: true,
  };
}

/** Cleaner ids found among the comma-separated pieces, once each, in catalogue order. */
export function parseCleanerList(text: string | null | undefined): CleanerId[] {
  const pieces = new Set((text ?? "").split(",").map((piece) => piece.trim()));
  return CLEANER_IDS.filter((id) => pieces.has(id));
}

function parseFormat(text: string | undefined): FormatId {
  return FORMAT_IDS.find((id) => id === text) ?? "plain";
}

function parseRetention(text: string | undefined): RetentionDays {
  // A decimal number only: Number() would also read "", " " and "0x1E".
  if (text === undefined || !/^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$/.test(text)) return 30;
  const days = Number(text);
  return retentionChoices.find((choice) => choice.days === days)?.days ?? 30;
}

export async function readSettings(db: Database, os: string): Promise<Settings> {
  const rows = await db.select<{ key: string; value: string }>(READ_ALL);
  const stored = new Map(rows.map((row) => [row.key, row.value]));
  const defaults = defaultSettings(os);
  return {
    captureShortcut: stored.get("captureShortcut") ?? defaults.captureShortcut,
    collectShortcut: stored.get("collectShortcut") ?? defaults.collectShortcut,
    defaultFormat: parseFormat(stored.get("defaultFormat")),
    retentionDays: parseRetention(stored.get("retentionDays")),
    launchAtLogin: stored.get("launchAtLogin") === "true",
    cleaners: parseCleanerList(stored.get("cleaners")),
    // On unless turned off: only the text the settings page writes for off counts as off.
    copyAtOnce: stored.get("copyAtOnce") !== "false",
  };
}

/** The stored text of `key`, or null when it has no row. */
export async function readSetting(db: Database, key: SettingKey): Promise<string | null> {
  const rows = await db.select<{ value: string }>(READ_ONE, [key]);
  return rows[0]?.value ?? null;
}

/** Stores `key`: a list joined by ",", anything else as its text ("true", "30"). */
export async function writeSetting(
  db: Database,
  key: SettingKey,
  value: string | number | boolean | readonly string[],
): Promise<void> {
  const text = typeof value === "object" ? value.join(",") : String(value);
  await db.execute(WRITE_ONE, [key, text]);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** The remembered region, or null when there is none or it is not a whole record. */
export async function readLastRegion(db: Database): Promise<LastRegion | null> {
  const text = await readSetting(db, "lastRegion");
  let parsed: unknown;
  try {
    parsed = JSON.parse(text ?? "null");
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
  const record = parsed as Record<string, unknown>;
  const { x, y, w, h, viewW, viewH } = record;
  if (![x, y, w, h, viewW, viewH].every(isFiniteNumber)) return null;
  return { x, y, w, h, viewW, viewH } as LastRegion;
}

/**
 * How fast the model structured document lines on this machine, measured over earlier
 * readings: seconds per line, and over how many lines that was measured.
 */
export interface StructuringSpeed {
  secondsPerLine: number;
  lines: number;
}

/** The measured structuring speed, or null when none was kept or it is not a whole record. */
export async function readStructuringSpeed(db: Database): Promise<StructuringSpeed | null> {
  let parsed: unknown;
  try {
    parsed = JSON.parse((await readSetting(db, "structuringSpeed")) ?? "null");
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null) return null;
  const { secondsPerLine, lines } = parsed as Record<string, unknown>;
  if (!isFiniteNumber(secondsPerLine) || !isFiniteNumber(lines) || secondsPerLine <= 0 || lines <= 0) return null;
  return { secondsPerLine, lines };
}

export async function writeStructuringSpeed(db: Database, speed: StructuringSpeed): Promise<void> {
  await writeSetting(db, "structuringSpeed", JSON.stringify({ secondsPerLine: speed.secondsPerLine, lines: speed.lines }));
}
