import { useSyncExternalStore } from "react";
import type { CleaningController, CleaningState } from "./cleaningController";

/** The controller's state, re-rendering the screen whenever it changes. */
export function useCleaningState(controller: CleaningController): CleaningState {
  return useSyncExternalStore(controller.subscribe, controller.getState);
}
