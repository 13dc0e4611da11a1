// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { readStoredShortcut } from "./captureShortcut";
import { installFakeHost, removeFakeHost } from "../../bridge/fakeHost";

afterEach(() => {
  removeFakeHost();
});

describe("readStoredShortcut", () => {
  it("reads the stored shortcut, and the system's default while none is stored", async () => {
    let rows: { key: string; value: string }[] = [];
    const postMessage = vi.fn(async ({ cmd }: { cmd: string }) => {
      if (cmd === "sql:status") return { path: "/config/vellumkite.db", state: "ready", problem: null };
      if (cmd === "sql:select") return rows;
      throw `unknown command: ${cmd}`;
    });
    installFakeHost(postMessage);

    expect(await readStoredShortcut("windows")).toBe("Control+Shift+G");
    expect(await readStoredShortcut("macos")).toBe("Command+Shift+G");
    rows = [{ key: "captureShortcut", value: "Alt+Shift+K" }];
    expect(await readStoredShortcut("windows")).toBe("Alt+Shift+K");
  });
});
