// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { emitChange, onChange } from "./changes";
import { deliverEvent } from "./events";
import { installFakeHost, removeFakeHost } from "./fakeHost";

describe("emitChange and onChange", () => {
  afterEach(() => {
    removeFakeHost();
  });

  it("delivers each change to its subscribers until they unsubscribe", () => {
    const captures = vi.fn();
    const settings = vi.fn();
    const stop = onChange("captures-changed", captures);
    const stopSettings = onChange("settings-changed", settings);
    deliverEvent("captures-changed", null);
    stop();
    deliverEvent("captures-changed", null);
    deliverEvent("settings-changed", null);
    stopSettings();
    expect(captures).toHaveBeenCalledTimes(1);
    expect(settings).toHaveBeenCalledTimes(1);
  });

  it("broadcasts through the host and ignores a failed send", async () => {
    const postMessage = vi.fn().mockRejectedValue("host gone");
    installFakeHost(postMessage);
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    expect(() => emitChange("settings-changed")).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(postMessage).toHaveBeenCalledWith({ cmd: "shell:emit", args: { event: "settings-changed", payload: null } });
    expect(unhandled).not.toHaveBeenCalled();
  });
});
