// The timeline's persistence: single statements over the `captures` table. The operations
// keep no state; after a change the calling screen tells the other windows.
import { capturePlainText, firstLineTitle, headingTitle, partTotals, type TitledPart } from "../render/entryViews";
import type { CaptureEntry, CaptureKind, CleanRecord, FormatId, Part } from "../shared/types";
import { StoreError, type Database } from "./database";

/** A `captures` row as the database returns it. */
export interface CaptureRow {
  id: number;
  created_at: string;
  kind: string;
  format: string;
  word_count: number;
  line_count: number;
  block_count: number;
  os: string;
  model_id: string;
  model_version: string;
  plain_text: string;
  tree_json: string;
  pinned: number;
  source_name: string | null;
  clean_json: string | null;
}

export const DEFAULT_LIST_LIMIT = 500;
const DAY_MS = 86_400_000;

const INSERT_CAPTURE =
  "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, model_id, model_version, plain_text, tree_json, source_name)" +
  " " +
  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const RESTORE_CAPTURE =
  "INSERT INTO captures (id, created_at, kind, format, word_count, line_count, block_count, os, model_id, model_version, plain_text, tree_json, pinned, source_name, clean_json)" +
  " " +
  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const SELECT_ONE = "SELECT * FROM captures WHERE id = ?";
const SET_CLEAN = "UPDATE captures SET clean_json = ? WHERE id = ?";
const REPLACE_PARTS =
  "UPDATE captures SET format = ?, word_count = ?, line_count = ?, block_count = ?, plain_text = ?, tree_json = ?, clean_json = NULL WHERE id = ?";
const SET_PINNED = "UPDATE captures SET pinned = ? WHERE id = ?";
const DELETE_ONE = "DELETE FROM captures WHERE id = ?";
const DELETE_ALL = "DELETE FROM captures WHERE pinned = 0";
const COUNT_EXPIRED = "SELECT COUNT(*) AS n FROM captures WHERE created_at < ? AND pinned = 0";
const SWEEP_EXPIRED = "DELETE FROM captures WHERE created_at < ? AND pinned = 0";

function readJson(row: Pick<CaptureRow, "id">, column: "tree_json" | "clean_json", text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new StoreError(`Timeline entry ${row.id} could not be read: its ${column} is not valid JSON`);
  }
}

/** The clean record of a row: none when the column is NULL or empty; one that does not parse fails the read. */
function cleanRecordOf(row: Pick<CaptureRow, "id" | "clean_json">): CleanRecord | null {
  if (row.clean_json === null || row.clean_json === "") return null;
  const record = readJson(row, "clean_json", row.clean_json);
  if (record !== null && (typeof record !== "object" || Array.isArray(record))) {
    throw new StoreError(`Timeline entry ${row.id} could not be read: its clean_json is not a clean record`);
  }
  return record as CleanRecord | null;
}

/** The entry record of one row. A row whose JSON columns do not parse fails the read. */
export function entryFromRow(row: CaptureRow): CaptureEntry {
  const parts = readJson(row, "tree_json", row.tree_json);
  if (!Array.isArray(parts)) {
    throw new StoreError(`Timeline entry ${row.id} could not be read: its tree_json is not a list of parts`);
  }
  const cleaned = cleanRecordOf(row);
  return {
    id: row.id,
    createdAt: row.created_at,
    kind: row.kind as CaptureKind,
    format: row.format as FormatId,
    wordCount: row.word_count,
    lineCount: row.line_count,
    blockCount: row.block_count,
    os: row.os,
    modelId: row.model_id,
    modelVersion: row.model_version,
    plainText: row.plain_text,
    parts: parts as Part[],
    pinned: row.pinned !== 0,
    sourceName: row.source_name,
    cleaned,
  };
}

/** The stored form of a clean record: its four fields in their fixed order. */
function cleanJson(record: CleanRecord): string {
  const { cleaners, parts, report, at } = record;
  return JSON.stringify({ cleaners, parts, report, at });
}

/** Saves a new timeline entry made of `parts` and returns its id. */
export async function saveCapture(
  db: Database,
  parts: readonly Part[],
  format: FormatId,
  kind: CaptureKind = "capture",
  sourceName: string | null = null,
): Promise<number> {
  const first = parts[0];
  if (!first) throw new StoreError("Nothing to save");
  const totals = partTotals(parts);
  const { meta } = first;
  const result = await db.execute(INSERT_CAPTURE, [
    meta.capturedAt,
    kind,
    format,
    totals.words,
    totals.lines,
    totals.blocks,
    meta.os,
    meta.modelId,
    meta.modelVersion,
    totals.plain,
    JSON.stringify(parts),
    sourceName,
  ]);
  if (result.lastInsertId === null || result.lastInsertId === undefined) {
    throw new StoreError("The capture could not be saved");
  }
  return result.lastInsertId;
}

export async function getCapture(db: Database, id: number): Promise<CaptureEntry | null> {
  const rows = await db.select<CaptureRow>(SELECT_ONE, [id]);
  return rows[0] ? entryFromRow(rows[0]) : null;
}

/** The entries of `ids`, in that order; ids without a row are left out. */
export async function getCaptures(db: Database, ids: readonly number[]): Promise<CaptureEntry[]> {
  if (ids.length === 0) return [];
  const query = "SELECT * FROM captures WHERE id IN (" + ids.map(() => "?").join(",") + ")";
  const rows = await db.select<CaptureRow>(query, ids);
  const byId = new Map(rows.map((row) => [row.id, entryFromRow(row)]));
  return ids.flatMap((id) => byId.get(id) ?? []);
}

/** The LIKE pattern that finds `term` anywhere, with `\`, `%` and `_` matching themselves. */
export function searchPattern(term: string): string {
  return "%" + term.replace(/[\\%_]/g, (c) => "\\" + c) + "%";
}

/**
 * Entries newest first (the higher id first among equal times). Every whitespace-separated
 * term of `search` must occur in the plain text, in any order; letters of the ASCII range
 * match without regard to case.
 */
export async function listCaptures(
  db: Database,
  search = "",
  pinnedOnly = false,
  limit = DEFAULT_LIST_LIMIT,
): Promise<CaptureEntry[]> {
  const { where, values } = searchConditions(search, pinnedOnly);
  const query = "SELECT * FROM captures" + where + " ORDER BY created_at DESC, id DESC LIMIT ?";
  const rows = await db.select<CaptureRow>(query, [...values, limit]);
  return rows.map(entryFromRow);
}

/**
 * What the timeline's list shows of an entry. The parts stay in the database until the
 * entry is opened (`getCaptures`): of the tree, the list needs only the number of parts and
 * the headings that make the title.
 */
export interface CaptureListItem {
  id: number;
  createdAt: string;
  kind: CaptureKind;
  wordCount: number;
  pinned: boolean;
  sourceName: string | null;
  /** Whether the entry has a cleaned version. */
  cleaned: boolean;
  /** How many parts the entry holds: the areas of a collect session. */
  partCount: number;
  /** The entry's title, as `captureTitle` makes it. */
  title: string;
  /** The entry's plain text, as `capturePlainText` gives it: the cleaned version's when there is one. */
  text: string;
}

interface CaptureListRow {
  id: number;
  created_at: string;
  kind: string;
  word_count: number;
  plain_text: string;
  pinned: number;
  source_name: string | null;
  clean_json: string | null;
  part_count: number;
  /** JSON list of [path, lines] pairs, one per heading block of the original parts. */
  headings: string | null;
}

// The list reads the short columns, and from the tree only what the title needs, worked
// out by SQLite itself: the number of parts, and each heading block's path ("$[part].blocks[block]")
// with its lines. An entry with a cleaned version takes its title from that version, whose
// record comes along; an entry whose tree holds no "heading" text at all is not walked.
// Everything else of the tree (the boxes and texts of every line) never leaves the database.
const LIST_COLUMNS =
  "id, created_at, kind, word_count, plain_text, pinned, source_name, clean_json, " +
  "json_array_length(tree_json) AS part_count, " +
  "CASE WHEN (clean_json IS NULL OR clean_json = '') AND instr(tree_json, '\"heading\"') > 0 THEN (" +
  "SELECT json_group_array(json_array(h.path, json_extract(captures.tree_json, h.path || '.lines'))) " +
  "FROM json_tree(captures.tree_json) AS h " +
  "WHERE h.key = 'type' AND h.atom = 'heading' AND h.path LIKE '$[%].blocks[%]' AND h.path NOT LIKE '%.%.%'" +
  ") END AS headings";

const HEADING_PATH = /^\$\[(\d+)\]\.blocks\[(\d+)\]$/;

/** The headings of the original parts, as parts of heading blocks in part and block order. */
function headingParts(row: CaptureListRow): TitledPart[] {
  if (row.headings === null) return [];
  const found = readJson(row, "tree_json", row.headings);
  const headings: { part: number; block: number; lines: { text: string }[] }[] = [];
  for (const pair of Array.isArray(found) ? found : []) {
    const [path, lines] = Array.isArray(pair) ? pair : [];
    const at = typeof path === "string" ? HEADING_PATH.exec(path) : null;
    if (!at) continue;
    headings.push({ part: Number(at[1]), block: Number(at[2]), lines: Array.isArray(lines) ? lines : [] });
  }
  headings.sort((a, b) => a.part - b.part || a.block - b.block);
  const parts: { blocks: { type: "heading"; lines: { text: string }[] }[] }[] = [];
  let lastPart = -1;
  for (const { part, lines } of headings) {
    if (part !== lastPart) parts.push({ blocks: [] });
    lastPart = part;
    parts[parts.length - 1].blocks.push({ type: "heading", lines });
  }
  return parts;
}

function itemFromRow(row: CaptureListRow): CaptureListItem {
  const cleaned = cleanRecordOf(row);
  const view = { parts: [], plainText: row.plain_text, sourceName: row.source_name, cleaned };
  const text = capturePlainText(view);
  const heading = headingTitle(cleaned ? cleaned.parts : headingParts(row));
  return {
    id: row.id,
    createdAt: row.created_at,
    kind: row.kind as CaptureKind,
    wordCount: row.word_count,
    pinned: row.pinned !== 0,
    sourceName: row.source_name,
    cleaned: cleaned !== null,
    partCount: row.part_count,
    title: heading ?? (row.source_name || firstLineTitle(text)),
    text,
  };
}

/** The search's conditions and values: every term in the plain text, and the pinned flag. */
function searchConditions(search: string, pinnedOnly: boolean): { where: string; values: string[] } {
  const terms = search
    .trim()
    .split(/\s+/)
    .filter((term) => term !== "");
  const conditions = terms.map(() => "plain_text LIKE ? ESCAPE '\\'");
  if (pinnedOnly) conditions.push("pinned = 1");
  return { where: conditions.length > 0 ? " WHERE " + conditions.join(" AND ") : "", values: terms.map(searchPattern) };
}

/**
 * The timeline's list: the entries `listCaptures` finds for the same search, in the same
 * order, as list items rather than whole entries.
 */
export async function listCaptureItems(
  db: Database,
  search = "",
  pinnedOnly = false,
  limit = DEFAULT_LIST_LIMIT,
): Promise<CaptureListItem[]> {
  const { where, values } = searchConditions(search, pinnedOnly);
  const query = "SELECT " + LIST_COLUMNS + " FROM captures" + where + " ORDER BY created_at DESC, id DESC LIMIT ?";
  const rows = await db.select<CaptureListRow>(query, [...values, limit]);
  return rows.map(itemFromRow);
}

/** Stores the cleaned version of an entry, or drops it with null. */
export async function setCleanRecord(db: Database, id: number, record: CleanRecord | null): Promise<void> {
  await db.execute(SET_CLEAN, [record ? cleanJson(record) : null, id]);
}

/** Rewrites an entry's parts and totals; the cleaned version no longer matches, so it goes. */
export async function replaceParts(
  db: Database,
  id: number,
  parts: readonly Part[],
  format: FormatId,
): Promise<void> {
  if (parts.length === 0) throw new StoreError("Nothing to save");
  const totals = partTotals(parts);
  await db.execute(REPLACE_PARTS, [
    format,
    totals.words,
    totals.lines,
    totals.blocks,
    totals.plain,
    JSON.stringify(parts),
    id,
  ]);
}

export async function setPinned(db: Database, id: number, pinned: boolean): Promise<void> {
  await db.execute(SET_PINNED, [pinned ? 1 : 0, id]);
}

export async function deleteCapture(db: Database, id: number): Promise<void> {
  await db.execute(DELETE_ONE, [id]);
}

/** Puts a deleted entry back under its old id with every column; fails when the id is taken. */
export async function restoreCapture(db: Database, entry: CaptureEntry): Promise<void> {
  await db.execute(RESTORE_CAPTURE, [
    entry.id,
    entry.createdAt,
    entry.kind,
    entry.format,
    entry.wordCount,
    entry.lineCount,
    entry.blockCount,
    entry.os,
    entry.modelId,
    entry.modelVersion,
    entry.plainText,
    JSON.stringify(entry.parts),
    entry.pinned ? 1 : 0,
    entry.sourceName,
    entry.cleaned ? cleanJson(entry.cleaned) : null,
  ]);
}

/** Deletes every unpinned entry; returns how many went. */
export async function deleteAllCaptures(db: Database): Promise<number> {
  return (await db.execute(DELETE_ALL)).rowsAffected;
}

/** `now` less `days` whole 24-hour days, in the fixed-width form of `created_at`. */
export function retentionCutoff(days: number, now: Date | number = Date.now()): string {
  const nowMs = typeof now === "number" ? now : now.getTime();
  return new Date(nowMs - days * DAY_MS).toISOString();
}

// Only a positive number of days expires anything: 0 keeps for ever, and a negative or
// non-numeric value (which would put the cutoff in the future) must not empty the timeline.
function expires(days: number): boolean {
  return Number.isFinite(days) && days > 0;
}

/** How many unpinned entries are older than the cutoff; 0 without a statement for 0 days. */
export async function countExpired(db: Database, days: number, now: Date | number = Date.now()): Promise<number> {
  if (!expires(days)) return 0;
  const rows = await db.select<{ n: number | null }>(COUNT_EXPIRED, [retentionCutoff(days, now)]);
  return Number(rows[0]?.n ?? 0);
}

/** Deletes unpinned entries older than the cutoff; returns how many went. */
export async function sweepExpired(db: Database, days: number, now: Date | number = Date.now()): Promise<number> {
  if (!expires(days)) return 0;
  return (await db.execute(SWEEP_EXPIRED, [retentionCutoff(days, now)])).rowsAffected;
}
