import { describe, expect, it } from "vitest";
import { errorText } from "./errorText";

describe("errorText", () => {
  it.each([
    ["No display found", "No display found"],
    [new Error("Screen capture failed: busy"), "Screen capture failed: busy"],
    [new TypeError("x is undefined"), "x is undefined"],
    [{ message: "looks like an error" }, "Something went wrong"],
    [null, "Something went wrong"],
    [undefined, "Something went wrong"],
    [42, "Something went wrong"],
  ])("%o", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });
});
