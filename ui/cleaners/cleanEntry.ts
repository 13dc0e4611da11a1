// Cleaning a stored entry: its original parts are cleaned and the result is stored as
// its clean record in one update. A failed or stopped run leaves the entry as it was.
import { getCapture, setCleanRecord } from "../store/captures";
import type { Database } from "../store/database";
import type { ModelRunner } from "../structuring/modelRequest";
import type { CaptureEntry, CleanerId, CleanRecord } from "../shared/types";
import { activeCleaners } from "./catalogue";
import { cleanParts } from "./cleanParts";
import { throwIfAborted } from "./errors";
import type { ProgressListener } from "./progress";

export interface CleanEntryOptions {
  /** Runs the cleaners' model requests. */
  run: ModelRunner;
  onProgress?: ProgressListener;
  signal?: AbortSignal;
  /** Current time; the record's `at` is taken when the run finishes. */
  now?: () => Date;
}

/**
 * With no active cleaner the entry's clean record is removed and the entry comes back
 * without one. Otherwise its original parts (never an earlier cleaned version) are
 * cleaned, the record is stored, and the entry is read back from the store.
 */
export async function cleanEntry(
  db: Database,
  entry: CaptureEntry,
  cleaners: readonly CleanerId[],
  options: CleanEntryOptions,
): Promise<CaptureEntry> {
  const active = activeCleaners(cleaners);
  if (active.length === 0) {
    await setCleanRecord(db, entry.id, null);
    return { ...entry, cleaned: null };
  }
  const { parts, report } = await cleanParts(entry.parts, {
    cleaners: active,
    run: options.run,
    onProgress: options.onProgress,
    signal: options.signal,
  });
  // A stop that arrives after the last answer still stops: the caller has moved on.
  throwIfAborted(options.signal);
  const record: CleanRecord = { cleaners: active, parts, report, at: (options.now?.() ?? new Date()).toISOString() };
  await setCleanRecord(db, entry.id, record);
  return (await getCapture(db, entry.id)) ?? { ...entry, cleaned: record };
}
