// How a page reaches the host: every command is a POST to the bundle's own scheme, with a
// JSON argument object or raw bytes as its body; the answer is JSON or raw bytes, and a
// failure comes back as status 422 with the message as its text. Every failure reaches the
// caller as one message string, except the few that the host marks with a code word (a
// full disk), which arrive as a `HostFailure` carrying the message and the code.

import { errorText } from "../shared/errorText";

const COMMAND_PATH = "/__command/";
const HOST_UNREACHABLE = "The Vellumkite host is not reachable from this page";
const ERROR_CODE_HEADER = "Vellumkite-Error-Code";

/** A host failure that a caller may tell apart by its code. */
export class HostFailure extends Error {
  override readonly name = "HostFailure";
  constructor(
    message: string,
    readonly code: string,
  ) {
    super(message);
  }
}

/** Calls a host command with a JSON argument object and resolves with its JSON result. */
export async function invokeJson<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const response = await invokeRaw(name, new TextEncoder().encode(JSON.stringify(args)), "application/json");
  let text: string;
  try {
    text = await response.text();
  } catch (reason) {
    throw errorText(reason);
  }
  return (text === "" ? null : JSON.parse(text)) as T;
}

/** Calls a host command whose request body or answer is raw bytes. */
export async function invokeRaw(
  name: string,
  body?: Uint8Array,
  contentType = "application/octet-stream",
): Promise<Response> {
  let response: Response;
  try {
    response = await fetch(COMMAND_PATH + name, {
      method: "POST",
      headers: body ? { "Content-Type": contentType } : undefined,
      body: body as BodyInit | undefined,
    });
  } catch {
    // Only a page outside the host (a plain browser, a test without one) cannot reach it.
    throw HOST_UNREACHABLE;
  }
  if (!response.ok) {
    const message = await response.text();
    const code = response.headers.get(ERROR_CODE_HEADER);
    throw code ? new HostFailure(message, code) : message;
  }
  return response;
}
