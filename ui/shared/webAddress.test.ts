import { describe, expect, it } from "vitest";
import { webAddressOf } from "./webAddress";

describe("webAddressOf", () => {
  it.each([
    [undefined, ""],
    ["  ", ""],
    ["https://vellumkite.example", "https://vellumkite.example"],
    ["https://vellumkite.example/", "https://vellumkite.example"],
    ["http://example.com/vellumkite//", "http://example.com/vellumkite"],
  ])("takes %j as %j", (value, address) => {
    expect(webAddressOf(value)).toBe(address);
  });

  it.each(["vellumkite.example", "javascript:alert(1)", "file:///etc", "https://example.com/?q=1", "https://exa mple.com"])(
    "refuses %j",
    (value) => {
      expect(() => webAddressOf(value)).toThrow(/VELLUMKITE_WEB_ADDRESS must be an http or https address/);
    },
  );
});
