import { describe, expect, it } from "vitest";
import { isFloatingPage, pageRouteOf } from "./pageRoute";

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
