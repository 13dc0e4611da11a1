import { describe, expect, it } from "vitest";
import { isFloatingPage, mainRouteOf, pageRouteOf } from "./pageRoute";

describe("pageRouteOf", () => {
  it.each([
    ["#/engine", { page: "engine" }],
    ["#/", { page: "main", route: "timeline" }],
    ["#", { page: "main", route: "timeline" }],
    ["", { page: "main", route: "timeline" }],
    ["#/main/timeline?select=12", { page: "main", route: "timeline?select=12" }],
    ["#/main/settings?error=Ctrl%2BShift%2BG", { page: "main", route: "settings?error=Ctrl%2BShift%2BG" }],
    ["#/main/", { page: "main", route: "timeline" }],
    ["#/unknown/welcome", { page: "main", route: "welcome" }],
    ["#/panel?id=7", { page: "panel", captureId: 7 }],
    ["#/overlay?mode=repeat", { page: "overlay", mode: "repeat" }],
    ["#/overlay?mode=bogus", { page: "overlay", mode: "single" }],
    ["#/overlay", { page: "overlay", mode: "single" }],
    ["#/collect", { page: "collect" }],
    ["#/documents", { page: "documents" }],
  ])("%s", (fragment, expected) => {
    expect(pageRouteOf(fragment)).toEqual(expected);
  });

  it("marks only the panel, collect and documents pages as floating", () => {
    const floating = ["#/panel?id=1", "#/collect", "#/documents", "#/engine", "#/main/", "#/overlay"].map((f) =>
      isFloatingPage(pageRouteOf(f)),
    );
    expect(floating).toEqual([true, true, true, false, false, false]);
  });
});

describe("mainRouteOf", () => {
  it.each([
    ["timeline", { route: "timeline", error: null, select: null }],
    ["settings", { route: "settings", error: null, select: null }],
    ["feedback", { route: "feedback", error: null, select: null }],
    ["welcome", { route: "welcome", error: null, select: null }],
    ["", { route: "timeline", error: null, select: null }],
    ["history?select=4", { route: "timeline", error: null, select: 4 }],
    ["Settings", { route: "timeline", error: null, select: null }],
    ["timeline?select=12", { route: "timeline", error: null, select: 12 }],
    ["timeline?select=abc", { route: "timeline", error: null, select: null }],
    ["timeline?select=0", { route: "timeline", error: null, select: null }],
    ["timeline?select=-3", { route: "timeline", error: null, select: null }],
    ["timeline?select=1.5", { route: "timeline", error: null, select: null }],
    ["timeline?select=", { route: "timeline", error: null, select: null }],
    ["timeline?select=99999999999999999999", { route: "timeline", error: null, select: null }],
    [
      "settings?error=Ctrl%2BShift%2BG%20couldn't%20be%20registered",
      { route: "settings", error: "Ctrl+Shift+G couldn't be registered", select: null },
    ],
    ["timeline?error=No%20display%20found&select=7", { route: "timeline", error: "No display found", select: 7 }],
    ["timeline?error=caf%C3%A9%20%E2%80%9Cx%E2%80%9D", { route: "timeline", error: "café “x”", select: null }],
    ["timeline?error=100%25%20busy", { route: "timeline", error: "100% busy", select: null }],
    ["timeline?error=50%%20off", { route: "timeline", error: "50%%20off", select: null }],
    ["timeline?error=", { route: "timeline", error: null, select: null }],
    ["settings?error=a%3Db%26c", { route: "settings", error: "a=b&c", select: null }],
  ])("%s", (text, expected) => {
    expect(mainRouteOf(text)).toEqual(expected);
  });
});
