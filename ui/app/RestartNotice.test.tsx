// @vitest-environment jsdom
// A page loaded again after its web process ended says so once: the mark leaves the
// address (a later reload is silent), the route in the fragment stays, and the notice
// leaves by itself.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RESTARTED_TEXT, RestartNotice, takeRestartMark } from "./RestartNotice";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  window.history.replaceState(null, "", "/");
});

describe("a page loaded again after it ended", () => {
  it("takes the mark from the address once and keeps the route", () => {
    window.history.replaceState(null, "", "/index.html?restarted#/documents");
    expect(takeRestartMark(window)).toBe(true);
    expect(window.location.search).toBe("");
    expect(window.location.hash).toBe("#/documents");
    expect(takeRestartMark(window)).toBe(false);

    window.history.replaceState(null, "", "/index.html#/panel?id=3");
    expect(takeRestartMark(window)).toBe(false);
  });

  it("says so, then the notice leaves", () => {
    vi.useFakeTimers();
    render(<RestartNotice stayMs={1000} />);
    expect(screen.getByRole("status").textContent).toBe(RESTARTED_TEXT);
    act(() => void vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
