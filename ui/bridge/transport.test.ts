import { afterEach, describe, expect, it, vi } from "vitest";
import { isDiskFull } from "../store/database";
import { sqlBridge } from "./hostDatabase";
import { HostFailure, invokeJson, invokeRaw } from "./transport";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("invokeJson", () => {
  it("posts the arguments as JSON to the command's address and reads the JSON answer", async () => {
    const fetch = vi.fn(async () => new Response('{"lines":[]}', { status: 200 }));
    vi.stubGlobal("fetch", fetch);

    expect(await invokeJson("capture_selection", { x: 1, label: "ä" })).toEqual({ lines: [] });

    const [address, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(address).toBe("/__command/capture_selection");
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({ "Content-Type": "application/json" });
    expect(new TextDecoder().decode(init.body as Uint8Array)).toBe('{"x":1,"label":"ä"}');
  });

  it.each([
    ["a refusal carries the host's message", async () => new Response("No display found", { status: 422 }), "No display found"],
    ["a window that may not call", async () => new Response("This window may not use Vellumkite's commands", { status: 403 }), "This window may not use Vellumkite's commands"],
    ["no host behind the page", async () => Promise.reject(new TypeError("Failed to fetch")), "The Vellumkite host is not reachable from this page"],
  ])("%s", async (_label, answer, message) => {
    vi.stubGlobal("fetch", vi.fn(answer));
    await expect(invokeJson("start_capture", { mode: "single" })).rejects.toBe(message);
  });

  it("a refusal with a code word rejects with it, and the database tells a full disk apart", async () => {
    const full = async () =>
      new Response("Database error: database or disk is full", { status: 422, headers: { "Vellumkite-Error-Code": "disk_full" } });
    vi.stubGlobal("fetch", vi.fn(full));
    await expect(invokeJson("sql:execute", {})).rejects.toEqual(new HostFailure("Database error: database or disk is full", "disk_full"));
    const failure: unknown = await sqlBridge.execute("sqlite:vellumkite.db", "INSERT INTO settings VALUES (?, ?)", ["a", "b"]).catch((error: unknown) => error);
    expect(isDiskFull(failure)).toBe(true);
    expect((failure as Error).message).toBe("Database error: database or disk is full");

    vi.stubGlobal("fetch", vi.fn(async () => new Response("Database error: disk I/O error", { status: 422 })));
    expect(isDiskFull(await sqlBridge.execute("sqlite:vellumkite.db", "DELETE FROM settings", []).catch((error: unknown) => error))).toBe(false);
  });

  it("reads an answer of nothing as null", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("null", { status: 200 })));
    expect(await invokeJson("close_overlay")).toBeNull();
  });
});

describe("invokeRaw", () => {
  it("sends raw bytes with their type and hands back the response", async () => {
    const fetch = vi.fn(async () => new Response(new Uint8Array([1, 2]), { status: 200 }));
    vi.stubGlobal("fetch", fetch);
    const response = await invokeRaw("ocr_image", new Uint8Array([137, 80]), "image/png");
    expect(new Uint8Array(await response.arrayBuffer())).toEqual(new Uint8Array([1, 2]));
    const [, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(init.headers).toEqual({ "Content-Type": "image/png" });
  });
});
