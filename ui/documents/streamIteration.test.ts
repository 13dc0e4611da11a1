// Stream iteration for engines without it: chunks in order, and a loop left early cancels.
import { describe, expect, it } from "vitest";
import { installStreamIteration } from "./streamIteration";

/** A stream class like WebKitGTK's: readers, but no async iterator. */
function streamClass() {
  return class {
    cancelled = false;
    constructor(private chunks: number[]) {}
    getReader() {
      return {
        read: async () => (this.chunks.length ? { done: false, value: this.chunks.shift() } : { done: true, value: undefined }),
        cancel: async () => void (this.cancelled = true),
        releaseLock: () => undefined,
      };
    }
  };
}

describe("installStreamIteration", () => {
  it("iterates chunks in order, cancels a stream left early, and keeps a built-in iterator", async () => {
    const Stream = streamClass();
    expect(installStreamIteration(Stream)).toBe(true);
    const read: number[] = [];
    for await (const chunk of new Stream([1, 2, 3]) as unknown as AsyncIterable<number>) read.push(chunk);
    expect(read).toEqual([1, 2, 3]);
    const early = new Stream([1, 2, 3]);
    for await (const chunk of early as unknown as AsyncIterable<number>) if (chunk === 1) break;
    expect(early.cancelled).toBe(true);
    expect(installStreamIteration(Stream)).toBe(false);
    expect(installStreamIteration(ReadableStream)).toBe(false);
  });
});
