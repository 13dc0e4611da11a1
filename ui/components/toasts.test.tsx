// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastHost } from "./ToastHost";
import { ToastQueue, type ToastOptions } from "./toasts";

const noop = (): void => undefined;

const texts = (queue: ToastQueue) => queue.snapshot().map((t) => `${t.text}${t.leaving ? " (leaving)" : ""}`);

describe("ToastQueue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("keeps one toast: the older one fades and is gone 200 ms after the newer appeared", () => {
    const queue = new ToastQueue();
    queue.show("Copied");
    vi.advanceTimersByTime(50);
    queue.show("Pinned");
    expect(texts(queue)).toEqual(["Copied (leaving)", "Pinned"]);
    vi.advanceTimersByTime(199);
    expect(texts(queue)).toEqual(["Copied (leaving)", "Pinned"]);
    vi.advanceTimersByTime(1);
    expect(texts(queue)).toEqual(["Pinned"]);
  });

  it.each([
    ["without an action", {}, 2600],
    ["with an action", { action: { label: "Undo", onPress: noop } }, 8000],
    ["with its own duration", { duration: 500, action: { label: "Undo", onPress: noop } }, 500],
  ] satisfies [string, ToastOptions, number][])("a toast %s stays its time, then fades for 200 ms", (_, options, stay) => {
    const queue = new ToastQueue();
    queue.show("Deleted", options);
    vi.advanceTimersByTime(stay - 1);
    expect(texts(queue)).toEqual(["Deleted"]);
    vi.advanceTimersByTime(1);
    expect(texts(queue)).toEqual(["Deleted (leaving)"]);
    vi.advanceTimersByTime(200);
    expect(texts(queue)).toEqual([]);
  });

  it("a replaced toast's own timer does not cut the new one short", () => {
    const queue = new ToastQueue();
    queue.show("First");
    vi.advanceTimersByTime(2500);
    queue.show("Second");
    vi.advanceTimersByTime(2599);
    expect(texts(queue)).toEqual(["Second"]);
  });

  it("gives increasing ids and the tone ok unless told", () => {
    const queue = new ToastQueue();
    const first = queue.show("a");
    const second = queue.show("b", { tone: "warn" });
    expect(second).toBeGreaterThan(first);
    expect(queue.snapshot().map((t) => t.tone)).toEqual(["ok", "warn"]);
  });
});

describe("ToastHost", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("announces failures as alerts, others as status, with the tone's icon", () => {
    const queue = new ToastQueue();
    render(<ToastHost queue={queue} />);
    act(() => void queue.show("Screen capture failed: busy", { tone: "err" }));
    expect(screen.getByRole("alert").textContent).toBe("Screen capture failed: busy");
    expect(screen.getByRole("alert").querySelector("svg")).not.toBeNull();
    act(() => void queue.show("Reading the file", { tone: "info" }));
    const status = screen.getByRole("status");
    expect(status.textContent).toBe("Reading the file");
    expect(status.querySelector("svg")).toBeNull();
    expect(document.querySelector(".toasts")?.getAttribute("aria-live")).toBe("polite");
  });

  it("runs the action once and dismisses the toast at once", () => {
    const queue = new ToastQueue();
    const undo = vi.fn();
    render(<ToastHost queue={queue} />);
    act(() => void queue.show("Deleted 2 captures", { action: { label: "Undo", onPress: undo } }));
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status").className).toContain("leaving");
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(undo).toHaveBeenCalledTimes(1);
    act(() => void vi.advanceTimersByTime(200));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
