// A stand-in host for tests and the screen gallery: answers the page's command requests
// from a function, the way the real host's scheme does (JSON in and out, failures as
// status 422 with the message as text).
import { errorText } from "../shared/errorText";
import { forgetHostAnswers } from "./commands";

export interface HostMessage {
  cmd: string;
  /** The JSON arguments; empty for a command sent raw bytes instead. */
  args: Record<string, unknown>;
  /** The raw bytes a command was sent instead of JSON arguments (a picture to read). */
  body?: Uint8Array;
}

export type HostAnswer = (message: HostMessage) => unknown;

const COMMAND_PATH = "/__command/";

let realFetch: typeof fetch | undefined;

/** Gives `fetch` back what it was before the stand-in host took it. */
export function removeFakeHost(): void {
  if (realFetch) globalThis.fetch = realFetch;
  realFetch = undefined;
}

/**
 * Makes `fetch` answer commands with `answer`; any other request is refused. A new
 * stand-in is a new host, so the answers the page kept from the last one are dropped.
 */
export function installFakeHost(answer: HostAnswer): void {
  realFetch ??= globalThis.fetch;
  forgetHostAnswers();
  const fakeFetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const address = typeof input === "string" ? input : input instanceof URL ? input.pathname : input.url;
    const at = address.indexOf(COMMAND_PATH);
    if (at < 0) return new Response("Not in the bundle", { status: 404 });
    const cmd = address.slice(at + COMMAND_PATH.length);
    const body = init?.body;
    // Checked by shape: the page's byte arrays may come from another realm (jsdom's).
    const bytes = ArrayBuffer.isView(body) ? new Uint8Array(body.buffer, body.byteOffset, body.byteLength) : null;
    const type = new Headers(init?.headers).get("Content-Type");
    const raw = bytes !== null && type !== null && type !== "application/json";
    const text = raw ? "" : bytes ? new TextDecoder().decode(bytes) : typeof body === "string" ? body : "";
    const args = (text === "" ? {} : JSON.parse(text)) as Record<string, unknown>;
    try {
      const result = await answer(raw ? { cmd, args, body: bytes } : { cmd, args });
      // A raw answer (bytes with their own content type) is handed over as it is.
      if (result instanceof Response) return result;
      return new Response(JSON.stringify(result ?? null), {
        status: 200,
        headers: { "Content-Type": "application/json" },
      });
    } catch (reason) {
      return new Response(errorText(reason), { status: 422 });
    }
  };
  globalThis.fetch = fakeFetch as typeof fetch;
}
