// Async iteration of web streams (`for await (const chunk of stream)`), which the PDF
// library uses to collect a page's text and to inflate pictures, for engines that do not
// offer it yet: WebKitGTK's ReadableStream has no async iterator. Installed once, in the
// page and in the library's worker, before the library runs; a built-in one is kept.

interface IterableStream {
  getReader(): ReadableStreamDefaultReader<unknown>;
  [Symbol.asyncIterator]?: unknown;
  values?: unknown;
}

/** Reads a stream chunk by chunk; leaving the loop early cancels the stream. */
async function* streamChunks(this: IterableStream): AsyncGenerator<unknown, void, undefined> {
  const reader = this.getReader();
  let done = false;
  try {
    for (;;) {
      const next = await reader.read();
      if (next.done) {
        done = true;
        return;
      }
      yield next.value;
    }
  } finally {
    if (!done) await reader.cancel().catch(() => undefined);
    reader.releaseLock();
  }
}

/** Gives the stream class an async iterator when it has none; returns whether it added one. */
export function installStreamIteration(stream: { prototype: object } | undefined = globalThis.ReadableStream): boolean {
  const prototype = stream?.prototype as IterableStream | undefined;
  if (!prototype || typeof prototype[Symbol.asyncIterator] === "function") return false;
  Object.defineProperty(prototype, Symbol.asyncIterator, { value: streamChunks, writable: true, configurable: true });
  if (typeof prototype.values !== "function") {
    Object.defineProperty(prototype, "values", { value: streamChunks, writable: true, configurable: true });
  }
  return true;
}

installStreamIteration();
