import { emit } from "../bridge/events";

/** The change events that keep windows current with each other. */
export type ChangeEvent = "captures-changed" | "settings-changed";

/** Tells every window that something changed; a failure to send is ignored. */
export function emitChange(name: ChangeEvent): void {
  void emit(name, null).catch(() => undefined);
}
