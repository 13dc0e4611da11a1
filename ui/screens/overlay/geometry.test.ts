import { describe, expect, it } from "vitest";
import { clipToView, labelPlace, nudgeSelection, rectBetween, regionFits, sizeText, type ArrowKey } from "./geometry";
import { keyAction } from "./keys";

const view = { width: 1000, height: 600 };

describe("dragging", () => {
  it.each([
    [{ x: 10, y: 20 }, { x: 110, y: 70 }],
    [{ x: 110, y: 70 }, { x: 10, y: 20 }],
    [{ x: 110, y: 20 }, { x: 10, y: 70 }],
  ])("spans %j to %j from the smaller corner", (start, pointer) => {
    expect(rectBetween(start, pointer)).toEqual({ x: 10, y: 20, w: 100, h: 50 });
  });
});

describe("arrow keys", () => {
  const at = { x: 100, y: 100, w: 50, h: 40 };
  it.each<[ArrowKey, { shift?: boolean; alt?: boolean }, object]>([
    ["ArrowRight", {}, { x: 116, y: 100, w: 50, h: 40 }],
    ["ArrowUp", {}, { x: 100, y: 84, w: 50, h: 40 }],
    ["ArrowLeft", { alt: true }, { x: 99, y: 100, w: 50, h: 40 }],
    ["ArrowDown", { shift: true }, { x: 100, y: 100, w: 50, h: 56 }],
    ["ArrowLeft", { shift: true }, { x: 100, y: 100, w: 34, h: 40 }],
    ["ArrowRight", { shift: true, alt: true }, { x: 100, y: 100, w: 51, h: 40 }],
  ])("%s with %j", (key, modifiers, expected) => {
    expect(nudgeSelection(at, key, { shift: false, alt: false, ...modifiers }, view)).toEqual(expected);
  });

  it("never shrinks below 8 pixels", () => {
    const small = { x: 0, y: 0, w: 12, h: 9 };
    expect(nudgeSelection(small, "ArrowLeft", { shift: true, alt: false }, view)).toMatchObject({ w: 8 });
    expect(nudgeSelection(small, "ArrowUp", { shift: true, alt: false }, view)).toMatchObject({ h: 8 });
  });

  it("starts from 320 by 200 in the middle of the page, and may leave the page", () => {
    expect(nudgeSelection(null, "ArrowDown", { shift: false, alt: false }, view)).toEqual({ x: 340, y: 216, w: 320, h: 200 });
    expect(nudgeSelection({ x: 5, y: 0, w: 50, h: 40 }, "ArrowLeft", { shift: false, alt: false }, view)).toMatchObject({ x: -11 });
  });
});

describe("keyAction", () => {
  const press = (key: string, extra: { shiftKey?: boolean; altKey?: boolean } = {}) => ({ key, shiftKey: false, altKey: false, ...extra });
  const sel = { x: 1, y: 2, w: 30, h: 40 };

  it("closes on Escape in every state", () => {
    for (const state of ["checking", "select", "working", "no-model", "error"] as const) {
      expect(keyAction(press("Escape"), state, sel, view)).toEqual({ kind: "close" });
    }
  });

  it("acts on arrows and Enter only while selecting", () => {
    expect(keyAction(press("ArrowRight"), "working", sel, view)).toBeNull();
    expect(keyAction(press("Enter"), "error", sel, view)).toBeNull();
    expect(keyAction(press("ArrowRight", { shiftKey: true }), "select", sel, view)).toEqual({
      kind: "select",
      selection: { x: 1, y: 2, w: 46, h: 40 },
    });
    expect(keyAction(press("Enter"), "select", sel, view)).toEqual({ kind: "read", selection: sel });
    expect(keyAction(press("Enter"), "select", null, view)).toBeNull();
    expect(keyAction(press("a"), "select", sel, view)).toBeNull();
  });
});

describe("size label", () => {
  it("shows the rounded size", () => {
    expect(sizeText({ x: 0, y: 0, w: 120.5, h: 33.4 })).toBe("121 × 33");
  });

  it("sits 12 pixels below, or 40 above once the bottom plus 40 reaches the page's height", () => {
    expect(labelPlace({ x: 100, y: 100, w: 200, h: 459 }, view)).toEqual({ centreX: 200, top: 571 });
    expect(labelPlace({ x: 100, y: 100, w: 200, h: 460 }, view)).toEqual({ centreX: 200, top: 60 });
  });
});

describe("the part of a selection on the page", () => {
  it("cuts off what lies past any edge", () => {
    expect(clipToView({ x: -20, y: 580, w: 100, h: 50 }, view)).toEqual({ x: 0, y: 580, w: 80, h: 20 });
    expect(clipToView({ x: 1200, y: 10, w: 50, h: 50 }, view)).toMatchObject({ w: 0 });
  });
});

describe("regionFits", () => {
  const region = { x: 100, y: 100, w: 200, h: 100, viewW: 1000, viewH: 600 };
  it.each([
    ["the same page", region, view, true],
    ["a page 1 pixel wider and taller", region, { width: 1001, height: 599 }, true],
    ["a page 2 pixels wider", region, { width: 1002, height: 600 }, false],
    ["a page 2 pixels shorter", region, { width: 1000, height: 598 }, false],
    ["a region ending on the right edge", { ...region, x: 800 }, view, true],
    ["a region past the right edge of a 1-pixel narrower page", { ...region, x: 800 }, { width: 999, height: 600 }, false],
    ["a region past the bottom", { ...region, y: 501 }, view, false],
  ])("%s", (_, stored, page, fits) => {
    expect(regionFits(stored, page)).toBe(fits);
  });
});
