import { describe, expect, it } from "vitest";
import { checkAccelerator, NEEDS_KEY, NEEDS_MODIFIER_AND_KEY, sameCombination, UNKNOWN_MODIFIER } from "./acceleratorCheck";

describe("checkAccelerator", () => {
  it.each([
    "Shift+G",
    "Control+Shift+G",
    "Control+Shift+Alt+G",
    "CommandOrControl+F12",
    "Super+Space",
    " Alt + PageDown ",
    "Ctrl+\\",
    "Cmd+`",
    "Option+7",
    "Control+g",
  ])("accepts %j", (text) => {
    expect(checkAccelerator(text)).toBeNull();
  });

  it.each([
    ["G", NEEDS_MODIFIER_AND_KEY],
    ["", NEEDS_MODIFIER_AND_KEY],
    ["Shift+", NEEDS_MODIFIER_AND_KEY],
    ["Control++G", NEEDS_MODIFIER_AND_KEY],
    ["Hyper+G", UNKNOWN_MODIFIER],
    ["control+Shift+G", UNKNOWN_MODIFIER],
    ["Control+G+Shift", UNKNOWN_MODIFIER],
    ["Control+Shift", NEEDS_KEY],
    ["Control+ArrowUp", 'Key "ArrowUp" is not supported'],
    ["Control+F100", 'Key "F100" is not supported'],
    ["Control+f5", 'Key "f5" is not supported'],
    ["Control+Escape", 'Key "Escape" is not supported'],
    ["Control+é", 'Key "é" is not supported'],
  ])("rejects %j", (text, message) => {
    expect(checkAccelerator(text)).toBe(message);
  });
});

describe("sameCombination", () => {
  it.each<[string, string, boolean]>([
    ["Control+Shift+Alt+G", "Control+Alt+Shift+G", true],
    ["Ctrl+Shift+g", "Control+Shift+G", true],
    ["CommandOrControl+K", "Control+K", true],
    ["Super+K", "Command+K", true],
    ["Option+K", "Alt+K", true],
    ["Control+Shift+G", "Control+Shift+Alt+G", false],
    ["Command+K", "Control+K", false],
    ["Control+Shift+G", "Control+Shift+H", false],
  ])("%s and %s: %s", (a, b, same) => {
    expect(sameCombination(a, b)).toBe(same);
  });
});
