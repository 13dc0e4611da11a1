import { describe, expect, it } from "vitest";
import { recordKey, type KeyPress } from "./recordKey";

/** A key press with the named modifiers held ("ctrl", "alt", "shift", "meta"). */
function press(key: string, code: string, ...held: ("ctrl" | "alt" | "shift" | "meta")[]): KeyPress {
  return {
    key,
    code,
    ctrlKey: held.includes("ctrl"),
    altKey: held.includes("alt"),
    shiftKey: held.includes("shift"),
    metaKey: held.includes("meta"),
  };
}

describe("recordKey", () => {
  it.each<[string, KeyPress, string]>([
    ["a letter with Control and Shift", press("K", "KeyK", "ctrl", "shift"), "Control+Shift+K"],
    ["Shift+1 by its key, not its character", press("!", "Digit1", "shift"), "Shift+1"],
    ["the Super key as Command, first", press("K", "KeyK", "shift", "meta"), "Command+Shift+K"],
    ["all four modifiers in their order", press("g", "KeyG", "shift", "alt", "ctrl", "meta"), "Command+Control+Alt+Shift+G"],
    ["a letter whose character Alt changed", press("©", "KeyG", "alt"), "Alt+G"],
    ["the space bar", press(" ", "Space", "ctrl"), "Control+Space"],
    ["a shifted punctuation key", press("_", "Minus", "ctrl", "shift"), "Control+Shift+-"],
    ["a function key", press("F9", "F9", "alt"), "Alt+F9"],
    ["Backspace with Control", press("Backspace", "Backspace", "ctrl"), "Control+Backspace"],
    ["a key by its system name", press("ArrowUp", "ArrowUp", "ctrl"), "Control+ArrowUp"],
    ["a key without modifiers", press("g", "KeyG"), "G"],
  ])("builds %s", (_, key, text) => {
    expect(recordKey(key)).toEqual({ kind: "accelerator", text });
  });

  it("counts the Command key that the event leaves out once its key was seen going down", () => {
    // WebKitGTK on X11: the Super key goes down as "Super", and later events never report it.
    expect(recordKey(press("K", "KeyK", "shift"), true)).toEqual({ kind: "accelerator", text: "Command+Shift+K" });
    expect(recordKey(press("Shift", "ShiftLeft", "shift"), true)).toEqual({ kind: "modifiers", held: ["Shift", "Command"] });
    expect(recordKey(press("Backspace", "Backspace"), true)).toEqual({ kind: "accelerator", text: "Command+Backspace" });
  });

  it.each<[string, KeyPress, string[]]>([
    ["Control pressed, Shift held", press("Control", "ControlLeft", "shift"), ["Control", "Shift"]],
    // The system may leave the pressed key out of the state it reports.
    ["Control pressed with nothing reported", press("Control", "ControlLeft"), ["Control"]],
    ["the Meta key with Alt", press("Meta", "MetaLeft", "alt"), ["Alt", "Command"]],
    ["the Super key as WebKitGTK names it", press("Super", "OSLeft"), ["Command"]],
    // The standard X keymap: Alt after Shift gives Meta, with the meta flag on its own press.
    ["Alt pressed after Shift, by its place", press("Meta", "AltLeft", "shift", "meta"), ["Alt", "Shift"]],
    ["Caps Lock made Control, by its symbol", press("Control", "CapsLock"), ["Control"]],
  ])("shows only modifiers for %s", (_, key, held) => {
    expect(recordKey(key)).toEqual({ kind: "modifiers", held });
  });

  it.each<[string, KeyPress]>([
    ["Escape", press("Escape", "Escape", "ctrl")],
    ["Backspace alone", press("Backspace", "Backspace")],
    ["Backspace with only Shift", press("Backspace", "Backspace", "shift")],
  ])("cancels on %s", (_, key) => {
    expect(recordKey(key)).toEqual({ kind: "cancel" });
  });
});
