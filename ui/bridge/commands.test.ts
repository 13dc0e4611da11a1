import { afterEach, describe, expect, it, vi } from "vitest";
import { host } from "./commands";
import { installFakeHost, removeFakeHost } from "./fakeHost";

afterEach(() => {
  removeFakeHost();
});

describe("host.appInfo", () => {
  it("asks the host once per page, sharing the answer with callers at the same time and later", async () => {
    const answer = vi.fn(() => ({ version: "0.1.0", os: "linux" }));
    installFakeHost(answer);
    const [first, second] = await Promise.all([host.appInfo(), host.appInfo()]);
    expect(await host.appInfo()).toEqual({ version: "0.1.0", os: "linux" });
    expect(second).toEqual(first);
    expect(answer).toHaveBeenCalledTimes(1);
  });

  it("asks again after a failed asking", async () => {
    const answer = vi.fn().mockRejectedValueOnce("The host is busy").mockReturnValue({ version: "0.1.0", os: "windows" });
    installFakeHost(answer);
    await expect(host.appInfo()).rejects.toBe("The host is busy");
    expect(await host.appInfo()).toEqual({ version: "0.1.0", os: "windows" });
    expect(await host.appInfo()).toEqual({ version: "0.1.0", os: "windows" });
    expect(answer).toHaveBeenCalledTimes(2);
  });
});

describe("host.takeDroppedFile", () => {
  it.each([
    ["with its bytes", 'application/octet-stream; name="ferry%20notes.txt"; size=9', "The ferry", { name: "ferry notes.txt", size: 9 }],
    ["too large to be sent", 'application/octet-stream; name="atlas.pdf"; size=314572800', "", { name: "atlas.pdf", size: 314572800 }],
    ["unnamed and unsized", "application/octet-stream", "ab", { name: "Dropped file", size: 2 }],
  ])("gives the file's name and size from the answer %s", async (_, type, body, expected) => {
    installFakeHost(() => new Response(body, { headers: { "Content-Type": type } }));
    const file = await host.takeDroppedFile();
    expect({ name: file.name, size: file.size }).toEqual(expected);
    expect(new TextDecoder().decode(await file.arrayBuffer())).toBe(body);
  });
});

describe("host.runLlama", () => {
  it.each([
    ["with a shared prefix", { prefixLength: 12 }, { prefixLength: 12 }],
    ["with a draft", { draft: '{"lines":[]}' }, { draft: '{"lines":[]}' }],
    ["without either", {}, {}],
  ])("sends the request's prompt, schema and arguments %s", async (_, extra, sentExtra) => {
    const answer = vi.fn(() => '{"blocks":[]}');
    installFakeHost(answer);
    const request = { prompt: "instructions then text", schema: "{}", args: ["--temp", "0"], ...extra };
    await expect(host.runLlama(request)).resolves.toBe('{"blocks":[]}');
    expect(answer).toHaveBeenCalledWith({
      cmd: "run_llama",
      args: { prompt: "instructions then text", schema: "{}", args: ["--temp", "0"], ...sentExtra },
    });
  });
});
