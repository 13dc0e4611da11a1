// The change events that keep windows current with each other: a window that changed the
// timeline or the settings tells every window, and screens refresh when told.
import { emit, listen } from "./events";

export type ChangeEvent = "captures-changed" | "settings-changed";

/** Tells every window that something changed; a failure to send is ignored. */
export function emitChange(name: ChangeEvent): void {
  void emit(name, null).catch(() => undefined);
}

/** Calls `handler` whenever any window reports the change; returns the unsubscribe function. */
export function onChange(name: ChangeEvent, handler: () => void): () => void {
  return listen(name, () => handler());
}
