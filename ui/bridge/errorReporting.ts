// Unexpected failures of a page go to the host's log: message and stack only.
import { host } from "./commands";

function describe(reason: unknown): { message: string; stack: string | null } {
  if (reason instanceof Error) return { message: `${reason.name}: ${reason.message}`, stack: reason.stack ?? null };
  return { message: typeof reason === "string" ? reason : "Unexpected failure", stack: null };
}

export function reportError(reason: unknown): void {
  const { message, stack } = describe(reason);
  host.reportError(message, stack).catch(() => undefined);
}

/** Sends uncaught errors and unhandled rejections of this page to the host. */
export function installErrorReporting(target: Window): void {
  target.addEventListener("error", (event) => reportError(event.error ?? event.message));
  target.addEventListener("unhandledrejection", (event) => reportError(event.reason));
}
