// Reading the ZIP archives that Word and PowerPoint files are: listing entries from the
// central directory and inflating chosen ones with a running count of the bytes they
// produce, so an entry that claims to be small but unpacks to far more is stopped as soon
// as it passes the limit, before its text is held in memory.
import { Inflate } from "fflate";
import { DocumentError } from "./content";

const MIB = 1024 * 1024;

export interface ZipEntry {
  name: string;
  /** Compression method: 0 stored, 8 deflated. */
  method: number;
  compressedSize: number;
  /** The uncompressed size the archive declares; it may lie. */
  size: number;
  /** Offset of the entry's local header. */
  offset: number;
}

export interface UnpackLimits {
  /** Largest uncompressed entry, in bytes. */
  entry: number;
  /** Largest uncompressed total over the entries inflated, in bytes. */
  total: number;
}

export const UNPACK_LIMITS: UnpackLimits = { entry: 100 * MIB, total: 300 * MIB };

/** Compressed bytes handed to the inflater at a time; bounds what one step can produce. */
const INFLATE_STEP = 4096;

export function damagedArchive(): DocumentError {
  return new DocumentError("damaged", "This file looks damaged: its contents could not be unpacked.");
}

export function unpackTooLarge(limits: UnpackLimits): DocumentError {
  const limit = Math.round(limits.total / MIB);
  return new DocumentError(
    "too_large",
    `This file unpacks to more than ${limit} MB of text, which is more than can be read.`,
  );
}

function u16(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8);
}

function u32(bytes: Uint8Array, at: number): number {
  return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
}

const utf8 = new TextDecoder("utf-8");
const latin1 = new TextDecoder("latin1");

/** The entries of the archive's central directory; throws `damaged` when it has none that can be read. */
export function listZipEntries(bytes: Uint8Array): ZipEntry[] {
  // The end-of-central-directory record sits in the last 22 bytes plus up to 64 KiB of comment.
  let end = -1;
  for (let at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 0xffff; at--) {
    if (u32(bytes, at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw damagedArchive();
  const count = u16(bytes, end + 10);
  let at = u32(bytes, end + 16);
  const entries: ZipEntry[] = [];
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || u32(bytes, at) !== 0x02014b50) throw damagedArchive();
    const flags = u16(bytes, at + 8);
    const nameLength = u16(bytes, at + 28);
    const extraLength = u16(bytes, at + 30);
    const commentLength = u16(bytes, at + 32);
    const rawName = bytes.subarray(at + 46, at + 46 + nameLength);
    entries.push({
      name: (flags & 0x800 ? utf8 : latin1).decode(rawName),
      method: u16(bytes, at + 10),
      compressedSize: u32(bytes, at + 20),
      size: u32(bytes, at + 24),
      offset: u32(bytes, at + 42),
    });
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** The entry names of an archive, or none when it cannot be read. */
export function zipEntryNames(bytes: Uint8Array): string[] {
  try {
    return listZipEntries(bytes).map((entry) => entry.name);
  } catch {
    return [];
  }
}

class LimitReached extends Error {}

/**
 * Runs the inflater over the compressed bytes a few KiB at a time, handing each piece of
 * output to `take`; throws `damaged` when the stream is broken or never ends.
 */
function inflateStream(data: Uint8Array, take: (chunk: Uint8Array) => void): void {
  let finished = false;
  const inflater = new Inflate((chunk, final) => {
    take(chunk);
    if (final) finished = true;
  });
  try {
    for (let from = 0; from < data.length && !finished; from += INFLATE_STEP) {
      const to = Math.min(data.length, from + INFLATE_STEP);
      inflater.push(data.subarray(from, to), to === data.length);
    }
  } catch (error) {
    if (error instanceof LimitReached) throw error;
    throw damagedArchive();
  }
  if (!finished) throw damagedArchive();
}

function join(chunks: readonly Uint8Array[], length: number): Uint8Array {
  const out = new Uint8Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    out.set(chunk, offset);
    offset += chunk.length;
  }
  return out;
}

/**
 * Inflates one entry, stopping with `LimitReached` once it has produced more than `budget`
 * bytes. Output is kept only up to the size the archive declares: an entry that produces
 * more than that is counted to its end without keeping anything, and inflated again only
 * when it stayed within the budget, so a lying archive cannot make memory grow.
 */
function inflateEntry(bytes: Uint8Array, entry: ZipEntry, budget: number): Uint8Array {
  const at = entry.offset;
  if (at + 30 > bytes.length || u32(bytes, at) !== 0x04034b50) throw damagedArchive();
  const start = at + 30 + u16(bytes, at + 26) + u16(bytes, at + 28);
  const stop = start + entry.compressedSize;
  if (stop > bytes.length) throw damagedArchive();
  const data = bytes.subarray(start, stop);
  if (entry.method === 0) {
    if (data.length > budget) throw new LimitReached();
    return data.slice();
  }
  if (entry.method !== 8) throw damagedArchive();
  let chunks: Uint8Array[] = [];
  let produced = 0;
  let keeping = true;
  inflateStream(data, (chunk) => {
    produced += chunk.length;
    if (produced > budget) throw new LimitReached();
    if (keeping && produced > entry.size) {
      keeping = false;
      chunks = [];
    }
    if (keeping) chunks.push(chunk);
  });
  if (keeping) return join(chunks, produced);
  const kept: Uint8Array[] = [];
  inflateStream(data, (chunk) => kept.push(chunk));
  return join(kept, produced);
}

/**
 * Inflates the entries whose names pass the test, one by one, and decodes them as UTF-8.
 * The limits hold for the sizes the archive declares and for the bytes actually produced.
 */
export function unpackEntries(
  bytes: Uint8Array,
  wanted: (name: string) => boolean,
  limits: UnpackLimits = UNPACK_LIMITS,
): Map<string, string> {
  const entries = listZipEntries(bytes).filter((entry) => !entry.name.endsWith("/") && wanted(entry.name));
  const texts = new Map<string, string>();
  let total = 0;
  for (const entry of entries) {
    if (entry.size > limits.entry || total + entry.size > limits.total) throw unpackTooLarge(limits);
    let data: Uint8Array;
    try {
      data = inflateEntry(bytes, entry, Math.min(limits.entry, limits.total - total));
    } catch (error) {
      if (error instanceof LimitReached) throw unpackTooLarge(limits);
      throw error;
    }
    total += data.length;
    texts.set(entry.name, utf8.decode(data));
  }
  return texts;
}
