// Mutations of document files for fuzzing: byte-level changes (flips, interesting values,
// inserted, deleted and repeated runs, numbers swapped for huge ones, pieces of another
// seed), and for ZIP-based files the same changes to one XML part inside, packed again,
// so the Office readers get past the archive. Deterministic for a given random source.
import { unzipSync, zipSync } from "fflate";

export type Random = () => number;

/** A small, seedable random source (mulberry32). */
export function seededRandom(seed: number): Random {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const INTERESTING = [0, 1, 0x7f, 0x80, 0xff, 0x3c, 0x3e, 0x5c, 0x7b, 0x7d, 0x0a, 0x22, 0x26];
const HUGE_NUMBERS = ["100000000", "2147483647", "-1", "1e15", "99999999999999999999", "0", "NaN"];
const MAX_BYTES = 256 * 1024;

function pick<T>(random: Random, items: readonly T[]): T {
  return items[Math.floor(random() * items.length)];
}

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function mutateBytes(input: Uint8Array, random: Random, others: readonly Uint8Array[]): Uint8Array {
  let bytes = input.length === 0 ? new Uint8Array([0x41]) : input.slice();
  const steps = 1 + Math.floor(random() * 4);
  for (let step = 0; step < steps; step++) {
    const at = Math.floor(random() * bytes.length);
    const span = 1 + Math.floor(random() * Math.min(64, bytes.length - at));
    switch (Math.floor(random() * 8)) {
      case 0:
        bytes[at] ^= 1 << Math.floor(random() * 8);
        break;
      case 1:
        bytes[at] = pick(random, INTERESTING);
        break;
      case 2:
        bytes = concat(bytes.subarray(0, at), Uint8Array.from({ length: span }, () => Math.floor(random() * 256)), bytes.subarray(at));
        break;
      case 3:
        bytes = concat(bytes.subarray(0, at), bytes.subarray(at + span));
        break;
      case 4: {
        // A run repeated many times: the shape of every blow-up.
        const run = bytes.slice(at, at + span);
        const times = 2 + Math.floor(random() * 200);
        bytes = concat(bytes.subarray(0, at), ...Array.from({ length: times }, () => run), bytes.subarray(at));
        break;
      }
      case 5: {
        const text = new TextDecoder("latin1").decode(bytes);
        const numbers = [...text.matchAll(/\d+/g)];
        if (numbers.length === 0) break;
        const number = pick(random, numbers);
        const start = number.index ?? 0;
        const replaced = text.slice(0, start) + pick(random, HUGE_NUMBERS) + text.slice(start + number[0].length);
        bytes = Uint8Array.from(replaced, (c) => c.charCodeAt(0) & 0xff);
        break;
      }
      case 6: {
        const other = pick(random, others);
        if (other.length === 0) break;
        const from = Math.floor(random() * other.length);
        bytes = concat(bytes.subarray(0, at), other.subarray(from, from + 1 + Math.floor(random() * 256)), bytes.subarray(at));
        break;
      }
      default:
        bytes = bytes.subarray(0, at);
    }
    if (bytes.length === 0) bytes = new Uint8Array([pick(random, INTERESTING)]);
  }
  return bytes.length > MAX_BYTES ? bytes.subarray(0, MAX_BYTES) : bytes;
}

function isZip(bytes: Uint8Array): boolean {
  return bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
}

/** One mutated version of `input`. */
export function mutate(input: Uint8Array, random: Random, others: readonly Uint8Array[]): Uint8Array {
  if (isZip(input) && random() < 0.7) {
    try {
      const entries = unzipSync(input);
      const xmlNames = Object.keys(entries).filter((name) => name.endsWith(".xml") || name.endsWith(".rels"));
      if (xmlNames.length > 0) {
        const name = pick(random, xmlNames);
        entries[name] = mutateBytes(entries[name], random, others);
        return zipSync(entries, { level: 1 });
      }
    } catch {
      // A seed that fflate cannot unpack is mutated as bytes.
    }
  }
  return mutateBytes(input, random, others);
}
