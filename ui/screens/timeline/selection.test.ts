import { describe, expect, it } from "vitest";
import { afterDeletion, clickRow, keepSelected, step, type Selection } from "./selection";

// Ids newest first, as the list shows them.
const IDS = [60, 50, 40, 30, 20, 10];
const none = { range: false, toggle: false };
const shift = { range: true, toggle: false };
const ctrl = { range: false, toggle: true };

describe("clickRow", () => {
  it.each<[string, Selection, number, typeof none, Selection]>([
    ["a plain click selects one and anchors there", { selected: [60, 40], anchor: 60 }, 30, none, { selected: [30], anchor: 30 }],
    ["Shift from the second to the fifth selects four", { selected: [50], anchor: 50 }, 20, shift, { selected: [50, 40, 30, 20], anchor: 50 }],
    ["Shift upwards keeps list order and the anchor", { selected: [20], anchor: 20 }, 50, shift, { selected: [50, 40, 30, 20], anchor: 20 }],
    ["Shift replaces what Control added", { selected: [60, 10, 40], anchor: 40 }, 30, shift, { selected: [40, 30], anchor: 40 }],
    ["Shift without an anchor is a plain click", { selected: [], anchor: null }, 30, shift, { selected: [30], anchor: 30 }],
    ["Shift from an anchor no longer listed is a plain click", { selected: [50], anchor: 99 }, 30, shift, { selected: [30], anchor: 30 }],
    ["Control adds, last", { selected: [50], anchor: 50 }, 20, ctrl, { selected: [50, 20], anchor: 20 }],
    ["Control removes one of several", { selected: [50, 20, 40], anchor: 50 }, 20, ctrl, { selected: [50, 40], anchor: 20 }],
    ["Control keeps the only selected entry", { selected: [50], anchor: null }, 50, ctrl, { selected: [50], anchor: 50 }],
  ])("%s", (_label, before, clicked, modifiers, after) => {
    expect(clickRow(before, IDS, clicked, modifiers)).toEqual(after);
  });
});

describe("step", () => {
  it.each<[string, readonly number[], 1 | -1, number]>([
    ["Down from the last selected entry", [60, 40], 1, 30],
    ["Up from the last selected entry", [30, 50], -1, 60],
    ["Down stops at the last entry", [10], 1, 10],
    ["Up stops at the first entry", [60], -1, 60],
    ["Down with nothing selected takes the first", [], 1, 60],
    ["Up with nothing selected takes the first", [], -1, 60],
    ["from an entry no longer listed, the first", [99], 1, 60],
  ])("%s", (_label, selected, direction, expected) => {
    expect(step({ selected, anchor: null }, IDS, direction)).toEqual({ selected: [expected], anchor: expected });
  });

  it("leaves an empty list's selection as it is", () => {
    expect(step({ selected: [], anchor: null }, [], 1)).toEqual({ selected: [], anchor: null });
  });
});

describe("after a reload or a deletion", () => {
  it.each<[string, readonly number[], readonly number[], number[]]>([
    ["keeps the ids still listed, in their order", [10, 60, 99], IDS, [10, 60]],
    ["falls back to the first entry", [99], IDS, [60]],
    ["is empty for an empty list", [60], [], []],
  ])("keepSelected %s", (_label, selected, ids, expected) => {
    expect(keepSelected(selected, ids)).toEqual(expected);
  });

  it.each<[string, readonly number[], number | null]>([
    ["the top of three: the one that was second", [60], 50],
    ["the bottom: the new bottom", [10], 20],
    ["several: the one after the first deleted", [50, 20, 40], 30],
    ["the last few: the new last", [20, 10], 30],
    ["everything: nothing", IDS, null],
  ])("afterDeletion of %s", (_label, deleted, expected) => {
    expect(afterDeletion(IDS, deleted)).toBe(expected);
  });
});
