// The selection rectangle on the overlay, in page pixels: dragging, the keyboard, where
// the size label goes, and whether a remembered region still fits this display.
import type { PageRect } from "../../shared/hostTypes";
import type { LastRegion } from "../../store/settings";

export type Selection = PageRect;

/** The page's inner size. */
export interface View {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** Smaller than this in either direction is not read. */
export const MIN_SELECTION = 8;
export const KEY_STEP = 16;
export const FINE_KEY_STEP = 1;
export const DEFAULT_KEY_SELECTION = { w: 320, h: 200 } as const;
/** How far a remembered page size may be from this one and still count as the same display. */
export const REGION_TOLERANCE = 2;

const LABEL_GAP_BELOW = 12;
const LABEL_ROOM_BELOW = 40;
const LABEL_ABOVE = 40;

/** The rectangle spanned by the drag's start and the pointer. */
export function rectBetween(start: Point, pointer: Point): Selection {
  return {
    x: Math.min(start.x, pointer.x),
    y: Math.min(start.y, pointer.y),
    w: Math.abs(pointer.x - start.x),
    h: Math.abs(pointer.y - start.y),
  };
}

export function defaultKeySelection(view: View): Selection {
  const { w, h } = DEFAULT_KEY_SELECTION;
  return { x: (view.width - w) / 2, y: (view.height - h) / 2, w, h };
}

export type ArrowKey = "ArrowUp" | "ArrowDown" | "ArrowLeft" | "ArrowRight";

export function isArrowKey(key: string): key is ArrowKey {
  return key === "ArrowUp" || key === "ArrowDown" || key === "ArrowLeft" || key === "ArrowRight";
}

const DIRECTIONS: Record<ArrowKey, Point> = {
  ArrowUp: { x: 0, y: -1 },
  ArrowDown: { x: 0, y: 1 },
  ArrowLeft: { x: -1, y: 0 },
  ArrowRight: { x: 1, y: 0 },
};

/**
 * One arrow key press: moves the selection by the step (1 with Alt), or with Shift grows
 * or shrinks it from its top-left corner, never below the minimum size. Without a
 * selection the default rectangle in the middle of the page is the starting point.
 * Moving may take the selection past the page's edges.
 */
export function nudgeSelection(
  selection: Selection | null,
  key: ArrowKey,
  modifiers: { shift: boolean; alt: boolean },
  view: View,
): Selection {
  const from = selection ?? defaultKeySelection(view);
  const step = modifiers.alt ? FINE_KEY_STEP : KEY_STEP;
  const { x: dx, y: dy } = DIRECTIONS[key];
  if (modifiers.shift) {
    return {
      ...from,
      w: Math.max(MIN_SELECTION, from.w + dx * step),
      h: Math.max(MIN_SELECTION, from.h + dy * step),
    };
  }
  return { ...from, x: from.x + dx * step, y: from.y + dy * step };
}

/**
 * The part of the selection that lies on the page. The host cuts by clamping the corner
 * to the picture without shortening the rectangle, so a selection moved past the left
 * or top edge would otherwise be read shifted; this keeps what is read to what is seen.
 */
export function clipToView(selection: Selection, view: View): Selection {
  const left = Math.max(0, selection.x);
  const top = Math.max(0, selection.y);
  const right = Math.min(view.width, selection.x + selection.w);
  const bottom = Math.min(view.height, selection.y + selection.h);
  return { x: left, y: top, w: Math.max(0, right - left), h: Math.max(0, bottom - top) };
}

export function isLargeEnough(selection: Selection): boolean {
  return selection.w >= MIN_SELECTION && selection.h >= MIN_SELECTION;
}

/** The size label's text: the rounded width and height. */
export function sizeText(selection: Selection): string {
  return `${Math.round(selection.w)} × ${Math.round(selection.h)}`;
}

/**
 * Where the size label is centred: 12 pixels under the selection, or 40 pixels above its
 * top when there is no room below.
 */
export function labelPlace(selection: Selection, view: View): { centreX: number; top: number } {
  const bottom = selection.y + selection.h;
  const below = bottom + LABEL_ROOM_BELOW < view.height;
  return {
    centreX: selection.x + selection.w / 2,
    top: below ? bottom + LABEL_GAP_BELOW : selection.y - LABEL_ABOVE,
  };
}

/** Whether a remembered region was taken on a page of this size and lies within it. */
export function regionFits(region: LastRegion, view: View): boolean {
  return (
    Math.abs(region.viewW - view.width) < REGION_TOLERANCE &&
    Math.abs(region.viewH - view.height) < REGION_TOLERANCE &&
    region.x + region.w <= view.width &&
    region.y + region.h <= view.height
  );
}
