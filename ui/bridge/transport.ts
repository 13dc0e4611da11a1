// How a page reaches the host: JSON commands through the webview's script-message
// channel, raw-byte commands as POST requests to the bundle's own scheme. Every
// failure reaches the caller as one message string.

interface ReplyingMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, ReplyingMessageHandler | undefined> };
  }
}

const HANDLER_NAME = "vellumkite";
const COMMAND_PATH = "/__command/";

/** Turns anything a command rejected with into the message shown to the user. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return "Something went wrong";
}

function handler(): ReplyingMessageHandler {
  const found = globalThis.window?.webkit?.messageHandlers?.[HANDLER_NAME];
  if (!found) throw "The Vellumkite host is not reachable from this page";
  return found;
}

/** Calls a host command with a JSON argument object and resolves with its JSON result. */
export async function invokeJson<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await handler().postMessage({ cmd: name, args })) as T;
  } catch (reason) {
    throw rejectionText(reason);
  }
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
  } catch (reason) {
    throw rejectionText(reason);
  }
  if (!response.ok) throw await response.text();
  return response;
}
