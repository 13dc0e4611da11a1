// What a key press on the overlay does, given the page's state and selection.
import { isArrowKey, nudgeSelection, type Selection, type View } from "./geometry";
import type { OverlayState } from "./overlayState";

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  altKey: boolean;
}

export type KeyAction =
  | { kind: "close" }
  /** Show this selection; the key's default action is to be suppressed. */
  | { kind: "select"; selection: Selection }
  | { kind: "read"; selection: Selection };

export function keyAction(
  press: KeyPress,
  state: OverlayState["name"],
  selection: Selection | null,
  view: View,
): KeyAction | null {
  if (press.key === "Escape") return { kind: "close" };
  if (state !== "select") return null;
  if (isArrowKey(press.key)) {
    return { kind: "select", selection: nudgeSelection(selection, press.key, { shift: press.shiftKey, alt: press.altKey }, view) };
  }
  if (press.key === "Enter" && selection) return { kind: "read", selection };
  return null;
}
