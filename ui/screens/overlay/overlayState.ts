// The overlay's page states and the fixed texts it shows.

export type OverlayState =
  | { name: "checking" }
  | { name: "select"; note?: string }
  | { name: "working" }
  | { name: "no-model" }
  | { name: "error"; headline: string; sentence: string };

export const SCREEN_LABEL =
  "Drag over the text to copy. Arrow keys move a selection, Shift with arrows resizes, Enter reads it, Escape cancels.";

export const NOTE_TOO_SMALL = "That area is too small. Drag a bit wider.";
export const NOTE_OTHER_DISPLAY = "This display is a different size, so drag the area again.";
export const NOTE_NO_REGION = "No earlier area yet. Drag one now.";

export const WORKING_TEXT = "Reading on this device";

/** The working label's text; while the model answers, with the seconds it has taken so far. */
export function workingText(modelSeconds: number | null): string {
  return modelSeconds === null ? WORKING_TEXT : `${WORKING_TEXT} · ${modelSeconds} s`;
}

export const HINT_COLLECT = "Drag over an area to add it to the session";
export const HINT_SINGLE = "Drag over the text you want";

export const NO_MODEL_HEADLINE = "One more step";
export const NO_MODEL_SENTENCE =
  "Vellumkite needs its reading model before it can capture. It's a one-time download that runs on this device.";

export const SCREEN_FAILED_HEADLINE = "Couldn't see the screen";
