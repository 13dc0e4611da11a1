// The archive reader: entries listed and inflated, and the unpack limits held against the
// sizes an archive declares and against the bytes it really produces.
import { Deflate, strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { DocumentError } from "./content";
import { listZipEntries, unpackEntries, zipEntryNames } from "./zip";

const MIB = 1024 * 1024;

/** Rewrites the uncompressed size an archive declares for an entry, in both of its headers. */
function declareSize(zip: Uint8Array, name: string, size: number): Uint8Array {
  const out = zip.slice();
  const view = new DataView(out.buffer);
  const entry = listZipEntries(out).find((e) => e.name === name);
  if (!entry) throw new Error(`no entry ${name}`);
  view.setUint32(entry.offset + 22, size, true);
  for (let at = 0; at + 46 < out.length; at++) {
    if (view.getUint32(at, true) === 0x02014b50 && view.getUint32(at + 42, true) === entry.offset) {
      view.setUint32(at + 24, size, true);
    }
  }
  return out;
}

/** A deflated entry of `size` bytes of repeated XML, made without holding the bytes. */
function hugeDeflated(size: number): Uint8Array {
  const parts: Uint8Array[] = [];
  const deflate = new Deflate({ level: 6 }, (chunk) => parts.push(chunk));
  const piece = strToU8("<w:p><w:r><w:t>aaaaaaaaaaaaaaaa</w:t></w:r></w:p>".repeat(1024 * 20));
  let left = size;
  while (left > 0) {
    const take = Math.min(left, piece.length);
    deflate.push(piece.subarray(0, take), left === take);
    left -= take;
  }
  const length = parts.reduce((n, p) => n + p.length, 0);
  const out = new Uint8Array(length);
  let offset = 0;
  for (const p of parts) {
    out.set(p, offset);
    offset += p.length;
  }
  return out;
}

/** A one-entry archive around already deflated data, declaring the given size. */
function archiveOf(name: string, deflated: Uint8Array, declared: number): Uint8Array {
  const nameBytes = strToU8(name);
  const local = new Uint8Array(30 + nameBytes.length);
  const lv = new DataView(local.buffer);
  lv.setUint32(0, 0x04034b50, true);
  lv.setUint16(8, 8, true);
  lv.setUint32(18, deflated.length, true);
  lv.setUint32(22, declared, true);
  lv.setUint16(26, nameBytes.length, true);
  local.set(nameBytes, 30);
  const central = new Uint8Array(46 + nameBytes.length);
  const cv = new DataView(central.buffer);
  cv.setUint32(0, 0x02014b50, true);
  cv.setUint16(10, 8, true);
  cv.setUint32(20, deflated.length, true);
  cv.setUint32(24, declared, true);
  cv.setUint16(28, nameBytes.length, true);
  cv.setUint32(42, 0, true);
  central.set(nameBytes, 46);
  const end = new Uint8Array(22);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, 1, true);
  ev.setUint16(10, 1, true);
  ev.setUint32(12, central.length, true);
  ev.setUint32(16, local.length + deflated.length, true);
  const out = new Uint8Array(local.length + deflated.length + central.length + end.length);
  out.set(local, 0);
  out.set(deflated, local.length);
  out.set(central, local.length + deflated.length);
  out.set(end, local.length + deflated.length + central.length);
  return out;
}

function codeOf(run: () => unknown): string | null {
  try {
    run();
    return null;
  } catch (error) {
    return error instanceof DocumentError ? `${error.code}: ${error.message}` : String(error);
  }
}

const TOO_LARGE = "too_large: This file unpacks to more than 300 MB of text, which is more than can be read.";

describe("unpackEntries", () => {
  it("inflates the chosen entries, deflated or stored, as UTF-8", () => {
    const zip = zipSync({
      "word/document.xml": [strToU8("<doc>Grüße ✓</doc>".repeat(200)), { level: 9 }],
      "word/styles.xml": [strToU8("<styles/>"), { level: 0 }],
      "word/media/image1.png": [new Uint8Array([1, 2, 3]), { level: 0 }],
    });
    expect(zipEntryNames(zip)).toEqual(["word/document.xml", "word/styles.xml", "word/media/image1.png"]);
    const parts = unpackEntries(zip, (name) => name.endsWith(".xml"));
    expect([...parts.keys()]).toEqual(["word/document.xml", "word/styles.xml"]);
    expect(parts.get("word/document.xml")).toBe("<doc>Grüße ✓</doc>".repeat(200));
    expect(parts.get("word/styles.xml")).toBe("<styles/>");
  });

  it("refuses what is not an archive, and a broken entry, as damaged", () => {
    const damaged = "damaged: This file looks damaged: its contents could not be unpacked.";
    expect(codeOf(() => unpackEntries(strToU8("PK\u0003\u0004 not really"), () => true))).toBe(damaged);
    const zip = zipSync({ "a.xml": [strToU8("x".repeat(5000)), { level: 9 }] });
    const broken = zip.slice();
    broken.fill(0xff, 40, 50);
    expect(codeOf(() => unpackEntries(broken, () => true))).toBe(damaged);
    expect(zipEntryNames(strToU8("plain text"))).toEqual([]);
  });

  // Small limits stand in for 100 and 300 MiB; the message names the total limit in MiB.
  const limits = { entry: 4000, total: 300 * MIB };
  const text = (n: number) => strToU8("y".repeat(n));
  it.each([
    ["an entry that declares more than the entry limit", zipSync({ "a.xml": text(5000) }), null],
    ["an entry that declares little but unpacks to more", declareSize(zipSync({ "a.xml": text(5000) }), "a.xml", 10), null],
    ["entries whose sum passes the total", zipSync({ "a.xml": text(3000), "b.xml": text(3000) }), { entry: 4000, total: 5000 }],
  ])("stops at %s", (_, zip, other) => {
    const result = codeOf(() => unpackEntries(zip, () => true, other ?? limits));
    expect(result).toBe(other ? "too_large: This file unpacks to more than 0 MB of text, which is more than can be read." : TOO_LARGE);
  });

  it("reads an entry that declares less than it holds but stays within the limits", () => {
    const zip = declareSize(zipSync({ "a.xml": text(3000) }), "a.xml", 100);
    expect(unpackEntries(zip, () => true, limits).get("a.xml")).toBe("y".repeat(3000));
  });

  it("refuses a 150 MiB part that compresses to a few hundred KB, whatever size it declares", () => {
    const deflated = hugeDeflated(150 * MIB);
    expect(deflated.length).toBeLessThan(1 * MIB);
    for (const declared of [150 * MIB, 2000]) {
      expect(codeOf(() => unpackEntries(archiveOf("word/document.xml", deflated, declared), () => true))).toBe(TOO_LARGE);
    }
    // Inflating 100 MiB takes a few seconds on a busy machine.
  }, 60_000);
});
