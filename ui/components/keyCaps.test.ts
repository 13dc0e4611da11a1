import { describe, expect, it } from "vitest";
import { accelPlainText, accelSpoken, keyCapsOf } from "./keyCaps";

describe("keyCapsOf", () => {
  it.each([
    ["CommandOrControl+Shift+G", "windows", ["Ctrl", "Shift", "G"]],
    ["CommandOrControl+Shift+G", "macos", ["⇧", "⌘", "G"]],
    ["CommandOrControl+Shift+G", "linux", ["Ctrl", "Shift", "G"]],
    ["Control++G", "windows", ["Ctrl", "G"]],
    [" Control + Shift +  G ", "windows", ["Ctrl", "Shift", "G"]],
    ["Super+Option+Escape", "windows", ["Win", "Alt", "Esc"]],
    ["Command+Cmd+Up", "windows", ["Win", "Win", "↑"]],
    ["Super+Alt+Left", "linux", ["Super", "Alt", "←"]],
    ["Cmd+Right", "linux", ["Super", "→"]],
    ["CmdOrCtrl+PageDown", "linux", ["Ctrl", "PageDown"]],
    ["Ctrl+F12", "windows", ["Ctrl", "F12"]],
    ["Command+Shift+Alt+Control+Down", "macos", ["⌃", "⌥", "⇧", "⌘", "↓"]],
    ["Super+Ctrl+Option+Space", "macos", ["⌃", "⌥", "⌘", "Space"]],
    ["Shift+Enter", "macos", ["⇧", "↩"]],
    ["Alt+Backspace", "macos", ["⌥", "⌫"]],
    ["Cmd+Delete", "macos", ["⌘", "⌦"]],
    ["Control+Tab", "macos", ["⌃", "⇥"]],
    ["Escape", "macos", ["Esc"]],
    ["", "windows", []],
    ["+", "macos", []],
  ])("%s on %s", (accel, os, caps) => {
    expect(keyCapsOf(accel, os)).toEqual(caps);
  });

  it("treats every system other than macOS like Windows", () => {
    expect(keyCapsOf("Command+Shift+G", "freebsd")).toEqual(["Win", "Shift", "G"]);
  });

  it("shows the keys that act for copy and open on each system", () => {
    expect(["windows", "linux", "macos"].map((os) => accelPlainText("CommandOrControl+C", os))).toEqual([
      "Ctrl+C",
      "Ctrl+C",
      "⌘C",
    ]);
    expect(accelPlainText("CommandOrControl+O", "macos")).toBe("⌘O");
  });
});

describe("accelPlainText and accelSpoken", () => {
  it("joins with + on Windows and with nothing on macOS", () => {
    expect(accelPlainText("Control+Shift+G", "windows")).toBe("Ctrl+Shift+G");
    expect(accelPlainText("Command+Shift+G", "macos")).toBe("⇧⌘G");
  });

  it("reads the keys separated by spaces, symbols by name", () => {
    expect(accelSpoken("Control+Shift+Up", "windows")).toBe("Ctrl Shift Up");
    expect(accelSpoken("Command+Option+Enter", "macos")).toBe("Option Command Return");
  });
});
