// Events between windows. The host delivers every event by calling the receiver that
// this module installs on the page; a page sends events through the host, which relays
// them to every window or to the windows of one label. A failed broadcast is ignored; a
// send to one label tells whether a window of that label was there to receive it.
import { invokeJson } from "./transport";

type Listener = (payload: unknown) => void;

const listeners = new Map<string, Set<Listener>>();

declare global {
  interface Window {
    __vellumkiteEvent?: (name: string, payload: unknown) => void;
  }
}

/** Called by the host for each event addressed to this window. */
export function deliverEvent(name: string, payload: unknown): void {
  for (const listener of [...(listeners.get(name) ?? [])]) {
    try {
      listener(payload);
    } catch (error) {
      console.error(`listener for ${name} failed`, error);
    }
  }
}

if (typeof window !== "undefined") window.__vellumkiteEvent = deliverEvent;

/** Listens to an event from any sender; returns the function that stops listening. */
export function listen<T = unknown>(name: string, listener: (payload: T) => void): () => void {
  const set = listeners.get(name) ?? new Set<Listener>();
  listeners.set(name, set);
  const wrapped: Listener = (payload) => listener(payload as T);
  set.add(wrapped);
  return () => {
    set.delete(wrapped);
    if (set.size === 0) listeners.delete(name);
  };
}

/** Sends an event to every window. */
export async function emit(name: string, payload: unknown = null): Promise<void> {
  await invokeJson("shell:emit", { event: name, payload }).catch(() => undefined);
}

/**
 * Sends an event to the windows with one label. Resolves with whether such a window was
 * open (the host delivers only then); rejects with the host's message when the send fails.
 */
export async function emitTo(label: string, name: string, payload: unknown = null): Promise<boolean> {
  return (await invokeJson<boolean>("shell:emit_to", { label, event: name, payload })) === true;
}
