// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ElapsedTime, formatElapsed } from "./ElapsedTime";

describe("the elapsed time of work under way", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it.each([
    [-500, "0:00"],
    [999, "0:00"],
    [7_400, "0:07"],
    [750_000, "12:30"],
    [3_723_000, "1:02:03"],
  ])("reads %i ms as %s", (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });

  it("counts up with its clock once a tick", () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    let clock = 10_000;
    render(<ElapsedTime since={10_000} now={() => clock} tickMs={1000} />);
    expect(screen.getByRole("timer").textContent).toBe("0:00");
    clock = 75_000;
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole("timer", { name: "Time taken" }).textContent).toBe("1:05");
  });
});
