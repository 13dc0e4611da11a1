import { listen } from "../bridge/events";
import type { ChangeEvent } from "./emitChange";

/** Calls `handler` whenever any window reports the change; returns the unsubscribe function. */
export function onChange(name: ChangeEvent, handler: () => void): () => void {
  return listen(name, () => handler());
}
